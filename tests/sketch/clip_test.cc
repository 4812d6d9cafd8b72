#include "sketch/clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "geometry/polygon_toolkit.h"
#include "sketch_fixture.h"

namespace kroki::sketch {
namespace {

using host::HostCoord;
using host::HostObject;
using host::HostPolyline;
using testing::At;
using testing::Ring;

// The neighbourhood of these tests: a U open to the north, 30 by 30 with a
// notch 10 wide from X 10 up between Y 10 and 20.
const char* const kUShape = "0 0, 0 30, 30 30, 30 20, 10 20, 10 10, 30 10, 30 0";

class ClipTest : public testing::SketchTest {
 protected:
  void SetUp() override {
    SketchTest::SetUp();
    Open();
  }
  HostObject LineObject(const HostCoord& a, const HostCoord& b) {
    HostObject line = host_.MakeLineObject(a, b, Layer(kOuterLayer), 3, 0.0);
    line.SetLineScale(0.7);
    line.SetTag("105");
    line.SetGisKey("out");
    return line;
  }
};

struct LineCase {
  const char* label;
  HostCoord from, to;              // relative
  HostCoord piece_from, piece_to;  // relative: the piece
  // When the line gives two pieces, the other one; which of them Clipper
  // makes last is its own order.
  std::optional<std::pair<HostCoord, HostCoord>> other_piece;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.label; }

class ClipLineTest : public ClipTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ClipLineTest, KeepsTheLinesDirectionAndReturnsTheLastPiece) {
  const LineCase& c = GetParam();
  const std::optional<HostObject> piece =
      ClipLineToArea(*ws_, Ring(kUShape), LineObject(At(c.from.X(), c.from.Y()), At(c.to.X(), c.to.Y())));
  ASSERT_TRUE(piece.has_value());
  EXPECT_EQ(piece->TypeCode(), host::kTypeLine);
  const auto is = [&](const HostCoord& from, const HostCoord& to) {
    return std::fabs(piece->Point1().X() - testing::kX - from.X()) < 0.01 &&
           std::fabs(piece->Point1().Y() - testing::kY - from.Y()) < 0.01 &&
           std::fabs(piece->Point2().X() - testing::kX - to.X()) < 0.01 &&
           std::fabs(piece->Point2().Y() - testing::kY - to.Y()) < 0.01;
  };
  EXPECT_TRUE(is(c.piece_from, c.piece_to) || (c.other_piece && is(c.other_piece->first, c.other_piece->second)))
      << "piece " << piece->Point1().X() - testing::kX << " " << piece->Point1().Y() - testing::kY << " -> "
      << piece->Point2().X() - testing::kX << " " << piece->Point2().Y() - testing::kY;
  EXPECT_EQ(piece->LayerIndex(), Layer(kOuterLayer));
  EXPECT_EQ(piece->LineType(), 3);
  EXPECT_EQ(piece->LineWidth(), 0.7);  // the line scale, handed on as width
  EXPECT_EQ(piece->Tag(), "105");
  EXPECT_EQ(piece->GisKey(), "out");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ClipLineTest,
    ::testing::Values(
        // Crossing the south edge northwards: cut at X 0, still northwards.
        LineCase{"crosses_edge_northwards", {-5, 5}, {5, 5}, {0, 5}, {5, 5}, std::nullopt},
        LineCase{"crosses_edge_southwards", {5, 5}, {-5, 5}, {5, 5}, {0, 5}, std::nullopt},
        // Through both arms of the U: two pieces, each running the line's
        // way.
        LineCase{"leaves_and_reenters_eastwards", {20, -5}, {20, 35}, {20, 20}, {20, 30}, {{{20, 0}, {20, 10}}}},
        LineCase{"leaves_and_reenters_westwards", {20, 35}, {20, -5}, {20, 10}, {20, 0}, {{{20, 30}, {20, 20}}}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ClipTest, ALineOutsideGivesNothing) {
  EXPECT_FALSE(ClipLineToArea(*ws_, Ring(kUShape), LineObject(At(40, 0), At(40, 30))).has_value());
}

TEST_F(ClipTest, ClipAreaToAreaGivesThePartInsideWithThePolygonsAttributes) {
  HostObject parcel =
      host_.MakePolylineObject("106/4", 1, Layer(kParcelLayer), 2, 0.0, Ring("-10 -10, -10 5, 5 5, 5 -10"));
  parcel.SetLineScale(0.3);
  const std::optional<HostObject> piece = ClipAreaToArea(*ws_, Ring(kUShape), parcel);
  ASSERT_TRUE(piece.has_value());
  EXPECT_NEAR(piece->Area(), 25.0, 1e-6);
  EXPECT_EQ(piece->Name(), "106/4");
  EXPECT_EQ(piece->LineType(), 2);
  EXPECT_EQ(piece->LineWidth(), 0.3);
  EXPECT_TRUE(piece->IsClosed());
}

// Areas of the pieces by shapely, from the same rings.
std::vector<double> ShapelyPieceAreas(const HostPolyline& area, const HostPolyline& polygon, const std::string& dir) {
  const auto wkt = [](const HostPolyline& ring) {
    std::ostringstream out;
    out.precision(12);
    out << "POLYGON((";
    for (const HostCoord& v : ring.Vertices()) out << v.Y() - testing::kY << " " << v.X() - testing::kX << ", ";
    out << ring.Vertex(0).Y() - testing::kY << " " << ring.Vertex(0).X() - testing::kX << "))";
    return out.str();
  };
  const std::string script = dir + "/pieces.py";
  FILE* file = std::fopen(script.c_str(), "w");
  std::fprintf(file,
               "from shapely import wkt\n"
               "a = wkt.loads('%s')\nb = wkt.loads('%s')\n"
               "c = a.intersection(b)\n"
               "for g in getattr(c, 'geoms', [c]):\n    print(round(g.area, 6))\n",
               wkt(area).c_str(), wkt(polygon).c_str());
  std::fclose(file);
  const kroki::testing::CommandResult result = kroki::testing::Run(kroki::testing::Python() + " " + script);
  EXPECT_EQ(result.exit_code, 0) << result.output;
  std::vector<double> areas;
  std::istringstream lines(result.output);
  for (double value; lines >> value;) areas.push_back(value);
  return areas;
}

TEST_F(ClipTest, ANeighbouringBlockEnteringTwiceGivesTwoTaggedPiecesWithTheirOwnOutlines) {
  // A block across the north of the U enters both arms.
  const HostPolyline block_ring = Ring("25 -5, 25 35, 40 35, 40 -5");
  const HostObject block = host_.MakePolylineObject("106", 1, Layer(kBlockLayer), 0, 0.0, block_ring);
  const std::vector<ClipPiece> pieces = ClipAreaPieces(*ws_, Ring(kUShape), block);
  ASSERT_EQ(pieces.size(), 2u);
  std::vector<double> areas;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_EQ(pieces[i].index, static_cast<int>(i));
    EXPECT_EQ(pieces[i].object.Tag(), "xxx");
    EXPECT_EQ(pieces[i].object.Name(), "106");
    EXPECT_EQ(pieces[i].outline, pieces[i].object.Polyline());
    areas.push_back(pieces[i].object.Area());
  }
  EXPECT_NE(pieces[0].outline, pieces[1].outline);
  std::vector<double> expected = ShapelyPieceAreas(Ring(kUShape), block_ring, dir_.Path().string());
  std::sort(areas.begin(), areas.end());
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(expected.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_NEAR(areas[i], expected[i], 1e-3);
}

TEST_F(ClipTest, PiecesOfNothingInsideAreEmpty) {
  const HostObject far =
      host_.MakePolylineObject("107", 1, Layer(kBlockLayer), 0, 0.0, Ring("100 100, 100 110, 110 110"));
  EXPECT_TRUE(ClipAreaPieces(*ws_, Ring(kUShape), far).empty());
  EXPECT_FALSE(ClipAreaToArea(*ws_, Ring(kUShape), far).has_value());
}

}  // namespace
}  // namespace kroki::sketch
