/*
 * Checks how lines and polygons are cut to an area, and compares the results with outside
 * calculations. ClipLineToArea and ClipAreaToArea give at most one piece, with attributes of the
 * source object, while ClipAreaPieces gives a list of pieces with their index and outline.
 * ClipperCut works out line cuts with Clipper directly, and ShapelyPieceAreas measures polygon
 * pieces through a Python script. The fixture opens the workspace in SetUp, because all clip calls
 * take it.
 */
#include "sketch/clip.h"

#include <gtest/gtest.h>

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/toolkit.h"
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
  // Opened before anything is drawn: the tests hand their shapes straight to the clip functions.
  void SetUp() override {
    SketchTest::SetUp();
    Open();
  }
  // The width is given as 0.0 and the line scale as 0.7, so a piece with width 0.7 can only have
  // it from the scale.
  HostObject LineObject(const HostCoord& a, const HostCoord& b) {
    HostObject line = host_.MakeLineObject(a, b, Layer(kOuterLayer), 3, 0.0);
    line.SetLineScale(0.7);
    line.SetTag("105");
    line.SetGisKey("out");
    return line;
  }
};

// Positions are relative to testing::kX and testing::kY; At puts them in place and the check takes
// the offsets off again.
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
  // Compares the ends in order, so a piece that runs backwards fails. The 0.01 leaves room for the
  // integer grid the cut is made on.
  const auto is = [&](const HostCoord& from, const HostCoord& to) {
    return std::fabs(piece->Point1().X() - testing::kX - from.X()) < 0.01 &&
           std::fabs(piece->Point1().Y() - testing::kY - from.Y()) < 0.01 &&
           std::fabs(piece->Point2().X() - testing::kX - to.X()) < 0.01 &&
           std::fabs(piece->Point2().Y() - testing::kY - to.Y()) < 0.01;
  };
  // Where the line gives two pieces either will do, but each has to run the line's way.
  EXPECT_TRUE(is(c.piece_from, c.piece_to) || (c.other_piece && is(c.other_piece->first, c.other_piece->second)))
      << "piece " << piece->Point1().X() - testing::kX << " " << piece->Point1().Y() - testing::kY << " -> "
      << piece->Point2().X() - testing::kX << " " << piece->Point2().Y() - testing::kY;
  EXPECT_EQ(piece->LayerIndex(), Layer(kOuterLayer));
  EXPECT_EQ(piece->LineType(), 3);
  EXPECT_EQ(piece->LineWidth(), 0.7);  // the line scale, handed on as width
  EXPECT_EQ(piece->Tag(), "105");
  EXPECT_EQ(piece->GisKey(), "out");
}

// At X 20 the U is solid from Y 0 to 10 and from 20 to 30, so a line from Y -5 to 35 falls into
// two pieces with the notch between them.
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

// The cut of a line as Clipper alone gives it (the last piece, turned to
// the line's rounded bearing), for comparison.
std::optional<std::pair<HostCoord, HostCoord>> ClipperCut(app::Workspace& ws, const HostPolyline& area,
                                                          const HostCoord& a, const HostCoord& b) {
  // Taken from the workspace, so the coordinates get its integer scale and the ends can later be
  // compared for equality.
  const geometry::PolygonToolkit toolkit = app::Toolkit(ws);
  const auto to_clipper = [](const geometry::IntPath& path) {
    ClipperLib::Path out;
    for (const geometry::IntPoint& p : path) out.emplace_back(p.x, p.y);
    return out;
  };
  ClipperLib::Clipper clipper;
  // The line goes in as an open path, which Clipper accepts only as a subject; the area is the
  // closed clip path.
  clipper.AddPath(to_clipper(toolkit.ToPathTruncated(HostPolyline({a, b}, false), false)), ClipperLib::ptSubject,
                  false);
  clipper.AddPath(to_clipper(toolkit.ToPathTruncated(area, false)), ClipperLib::ptClip, true);
  // Clipper returns open paths only through a PolyTree, so a plain list of paths would not do
  // here.
  ClipperLib::PolyTree tree;
  // With non-zero filling an outline drawn twice round, with winding 2, stays solid; even-odd
  // filling would empty it.
  clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  // Rounded to whole grads, so the slight turn a piece gets from ending on grid points mostly does
  // not count.
  const auto grads = [](const HostCoord& p, const HostCoord& q) {
    return std::nearbyint(geometry::BearingGrads(q.X() - p.X(), q.Y() - p.Y()));
  };
  std::optional<std::pair<HostCoord, HostCoord>> last;
  for (const ClipperLib::PolyNode* node : tree.Childs) {
    // A cut of a straight line has two points; any other contour is passed over.
    if (node->Contour.size() != 2) continue;
    geometry::IntPath path;
    for (const ClipperLib::IntPoint& p : node->Contour) path.push_back({p.X, p.Y});
    const HostPolyline piece = toolkit.FromPath(path);
    HostCoord from = piece.Vertex(0);
    HostCoord to = piece.Vertex(1);
    // Clipper may return an open path in either direction. A reversed piece is 200 grads off the
    // line and is turned back.
    if (grads(from, to) != grads(a, b)) std::swap(from, to);
    // Overwritten for each piece, so the last one stands; with no piece the result stays nullopt.
    last = {from, to};
  }
  return last;
}

// Lines wholly inside are cut without Clipper: every line gives exactly
// what Clipper gives, for lines inside, crossing, along an edge, through a
// corner, ending on the outline, of no length, at fractions of the scale,
// in the U and in an outline drawn twice round over itself.
TEST_F(ClipTest, EveryLineGivesWhatClipperGives) {
  // The second outline winds twice round the same square. The bow tie crosses itself at (15, 15),
  // and its two halves wind in opposite ways, so both are solid under non-zero filling.
  const struct {
    const char* name;
    HostPolyline area;
  } areas[] = {
      {"u", Ring(kUShape)},
      {"twice round", Ring("0 0, 0 30, 30 30, 30 0, 0 0, 0 30, 30 30, 30 0")},
      {"bow tie", Ring("0 0, 30 30, 30 0, 0 30")},
  };
  // Besides the coordinates of edges and corners there are values just beside 0, 10, 20 and 30,
  // where the conversion to the grid matters most, and -5 and 35 outside.
  std::vector<double> stops = {-5,       0,  0.0004, 0.0041, 5,       9.9959,  9.99995, 10,
                               10.00049, 15, 19.996, 20,     25.3333, 29.9961, 30,      35};
  int wholly_inside = 0;
  for (const auto& area : areas) {
    for (double x1 : stops) {
      for (double y1 : stops) {
        for (int k = 0; k < 24; ++k) {
          // The steps 7 and 5 share no factor with the 16 stops, so k takes both end coordinates
          // through all of them. From (-5, -5) with k 0 the indexes are 3 and 30 % 16 = 14, which
          // gives the end (0.0041, 30).
          const double x2 = stops[static_cast<std::size_t>(k * 7 + 3) % stops.size()];
          // The 40 keeps the sum from going negative before the cast: the lowest start sum is -10,
          // which gives 30.
          const double y2 = stops[static_cast<std::size_t>(k * 5 + static_cast<int>(x1 + y1 + 40)) % stops.size()];
          const HostCoord a = At(x1, y1);
          const HostCoord b = At(x2, y2);
          const std::optional<HostObject> piece = ClipLineToArea(*ws_, area.area, LineObject(a, b));
          const auto expected = ClipperCut(*ws_, area.area, a, b);
          const std::string label = std::string(area.name) + ": " + std::to_string(x1) + " " + std::to_string(y1) +
                                    " -> " + std::to_string(x2) + " " + std::to_string(y2);
          // Fatal, because after a mismatch one of the two would be empty when the ends are read
          // below.
          ASSERT_EQ(piece.has_value(), expected.has_value()) << label;
          if (!piece) continue;
          // Exact equality, unlike the 0.01 used for the single lines: a cut made without Clipper
          // must land on the very same grid points.
          EXPECT_EQ(piece->Point1(), expected->first) << label;
          EXPECT_EQ(piece->Point2(), expected->second) << label;
          // Counts lines that gave a piece and have both ends strictly inside the 30 by 30 box; in
          // the U this includes ends in the notch.
          if (x1 > 0 && x1 < 30 && y1 > 0 && y1 < 30 && x2 > 0 && x2 < 30 && y2 > 0 && y2 < 30) ++wholly_inside;
        }
      }
    }
  }
  // Guards the sweep itself: if the stops were changed so that hardly any line lay inside, the
  // comparison would no longer reach the cuts made without Clipper.
  EXPECT_GT(wholly_inside, 100);
}

TEST_F(ClipTest, ALineOutsideGivesNothing) {
  // X 40 is past the U's northern limit of 30.
  EXPECT_FALSE(ClipLineToArea(*ws_, Ring(kUShape), LineObject(At(40, 0), At(40, 30))).has_value());
}

TEST_F(ClipTest, ClipAreaToAreaGivesThePartInsideWithThePolygonsAttributes) {
  HostObject parcel =
      host_.MakePolylineObject("106/4", 1, Layer(kParcelLayer), 2, 0.0, Ring("-10 -10, -10 5, 5 5, 5 -10"));
  parcel.SetLineScale(0.3);
  // The 15 by 15 parcel reaches 5 by 5 into the corner of the U, hence the 25. As with lines, the
  // line scale comes back as the width.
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
  // The offsets are taken off so that 12 digits are ample, and the first vertex is written again
  // at the end because a WKT ring has to be closed.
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
  // Only a result of several parts has geoms; a single polygon is wrapped in a list, so either way
  // one area is printed per line.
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
  // Reads number after number and stops at the first text that is none.
  for (double value; lines >> value;) areas.push_back(value);
  return areas;
}

TEST_F(ClipTest, ANeighbouringBlockEnteringTwiceGivesTwoTaggedPiecesWithTheirOwnOutlines) {
  // A block across the north of the U enters both arms.
  const HostPolyline block_ring = Ring("25 -5, 25 35, 40 35, 40 -5");
  const HostObject block = host_.MakePolylineObject("106", 1, Layer(kBlockLayer), 0, 0.0, block_ring);
  // The block covers X 25 to 40, so it takes 5 by 10 from each arm: two pieces of 50 m².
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
  // The two areas are equal, so it is the outlines that show the same piece was not returned
  // twice.
  EXPECT_NE(pieces[0].outline, pieces[1].outline);
  std::vector<double> expected = ShapelyPieceAreas(Ring(kUShape), block_ring, dir_.Path().string());
  // Clipper and shapely may list the pieces in different orders, so both lists are sorted before
  // they are compared.
  std::sort(areas.begin(), areas.end());
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(expected.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_NEAR(areas[i], expected[i], 1e-3);
}

TEST_F(ClipTest, PiecesOfNothingInsideAreEmpty) {
  const HostObject far =
      host_.MakePolylineObject("107", 1, Layer(kBlockLayer), 0, 0.0, Ring("100 100, 100 110, 110 110"));
  // Nothing in common means an empty list here and nullopt from the call for a single piece.
  EXPECT_TRUE(ClipAreaPieces(*ws_, Ring(kUShape), far).empty());
  EXPECT_FALSE(ClipAreaToArea(*ws_, Ring(kUShape), far).has_value());
}

}  // namespace
}  // namespace kroki::sketch
