// Overlapping parcels: which pairs give AKontrolList rows, and with what.
#include "checks/overlaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "checks_fixture.h"

namespace kroki::checks::testing {
namespace {

// Runs CheckOverlaps on small drawings and compares the AKontrolList rows with areas worked out by
// hand. Each case carries a function that draws its parcels into the fixture and the areas
// expected in ID order, one for each separate piece of the common area. Digitised builds rings
// with thousands of vertices for the cases on shared sides. The plain tests at the end cover the
// stored positions, the choice of layer and long names. Each test draws first, then opens the
// workspace, then runs the check.
struct OverlapCase {
  const char* name;
  // Draws the parcels 105/1 and 105/2 (in that order), and any others
  // that overlap neither.
  std::function<void(ChecksTest&)> draw;
  std::vector<std::string> areas;  // CAKISMA of the rows, "%.3f"
};

void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }

class Overlaps : public ChecksTest, public ::testing::WithParamInterface<OverlapCase> {};

// The text may be in exponent form, as AsText prints with %.15g: 2e-05 is read by stod and comes
// out as 0.000.
std::string ThreeDecimals(const std::string& value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", std::stod(value));
  return text;
}

// The ring with each side cut into pieces short pieces, as a digitised
// curve is drawn: the vertices come from interpolation (so they lie on the
// side only up to rounding), every other one moved inward by inward.
HostPolyline Digitised(const HostPolyline& ring, int pieces, double inward) {
  const std::vector<HostCoord>& corners = ring.Vertices();
  // The mean of the corners serves as the centre; it lies inside the boxes used here.
  double cx = 0.0, cy = 0.0;
  for (const HostCoord& c : corners) {
    cx += c.X() / static_cast<double>(corners.size());
    cy += c.Y() / static_cast<double>(corners.size());
  }
  HostPolyline out;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const HostCoord& a = corners[i];
    const HostCoord& b = corners[(i + 1) % corners.size()];
    // k = 0 gives the corner itself, and stopping before pieces keeps the next corner from being
    // added twice.
    for (int k = 0; k < pieces; ++k) {
      const double t = static_cast<double>(k) / pieces;
      double x = a.X() + (b.X() - a.X()) * t;
      double y = a.Y() + (b.Y() - a.Y()) * t;
      // Corners have k = 0, so they are never moved.
      if (k % 2 == 1) {
        // The step goes towards the centre, not square to the side, so on a square a vertex near a
        // corner sinks only about 0.7 of inward, and one at mid-side the whole of it.
        const double d = std::hypot(cx - x, cy - y);
        x += (cx - x) / d * inward;
        y += (cy - y) / d * inward;
      }
      out.AddVertex(HostCoord(x, y));
    }
  }
  out.SetClosed(true);
  return out;
}

TEST_P(Overlaps, ListEveryPieceOfTheCommonAreaOfTheWholeParcels) {
  GetParam().draw(*this);
  Open();
  // The return value counts pieces, not pairs: one pair with two common pieces gives 2.
  EXPECT_EQ(CheckOverlaps(Workspace()), static_cast<int>(GetParam().areas.size()));
  std::vector<std::string> areas;
  for (const Row& row : Rows("SELECT * FROM AKontrolList ORDER BY ID")) {
    EXPECT_EQ(row.at("HATATIP"), "Parseller Çakışıyor");
    EXPECT_EQ(row.at("PARSEL1"), "105/1");
    EXPECT_EQ(row.at("PARSEL2"), "105/2");
    areas.push_back(ThreeDecimals(row.at("CAKISMA")));
  }
  EXPECT_EQ(areas, GetParam().areas);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, Overlaps,
    ::testing::Values(
        OverlapCase{"SharingAnEdge",
                    [](ChecksTest& t) {
                      t.Parcel("105/1", Box(0, 0, 10, 10));
                      t.Parcel("105/2", Box(0, 10, 10, 10));
                    },
                    {}},
        OverlapCase{"TouchingAtACorner",
                    [](ChecksTest& t) {
                      t.Parcel("105/1", Box(0, 0, 10, 10));
                      t.Parcel("105/2", Box(10, 10, 10, 10));
                    },
                    {}},
        OverlapCase{"OverlappingByFourTenthsOfASquareMetre",
                    [](ChecksTest& t) {
                      // The common strip is 0.04 wide and 10 long, which gives 0.4.
                      t.Parcel("105/1", Box(0, 0, 10, 10));
                      t.Parcel("105/2", Box(0, 9.96, 10, 10));
                    },
                    {"0.400"}},
        OverlapCase{"OneInsideTheOther",
                    [](ChecksTest& t) {
                      t.Parcel("105/1", Box(0, 0, 10, 10));
                      t.Parcel("105/2", Box(2, 2, 3, 4));
                    },
                    {"12.000"}},
        OverlapCase{"CommonPartInTwoPieces",
                    [](ChecksTest& t) {
                      // A U-shaped ring whose arms cover y 0 to 2 and y 8 to 10. The second parcel
                      // starts at x = 5, clear of the base at x 0 to 2, so it meets each arm in a
                      // separate 5 by 2 piece.
                      t.Parcel("105/1", Ring({{0, 0}, {0, 10}, {10, 10}, {10, 8}, {2, 8}, {2, 2}, {10, 2}, {10, 0}}));
                      t.Parcel("105/2", Box(5, -1, 10, 12));
                    },
                    {"10.000", "10.000"}},
        // Parcels with holes or of several parts overlap by their whole
        // areas: the holes cut the common part, every part counts.
        OverlapCase{"FirstWithAHole",
                    [](ChecksTest& t) {
                      // The common strip, y 5 to 10, has an area of 50. The hole reaches into it
                      // from y 5 to 6, a 2 by 1 part, which leaves 48.
                      t.Area("105/1", ChecksTest::kParcelLayer, {Box(0, 0, 10, 10)}, {Box(4, 4, 2, 2)});
                      t.Parcel("105/2", Box(0, 5, 10, 10));
                    },
                    {"48.000"}},
        OverlapCase{"SecondWithAHole",
                    [](ChecksTest& t) {
                      // The same shapes with the hole in the second parcel must give the same
                      // area.
                      t.Parcel("105/1", Box(0, 5, 10, 10));
                      t.Area("105/2", ChecksTest::kParcelLayer, {Box(0, 0, 10, 10)}, {Box(4, 4, 2, 2)});
                    },
                    {"48.000"}},
        OverlapCase{"CoveringTheHoleOfTheOther",
                    [](ChecksTest& t) {
                      t.Area("105/1", ChecksTest::kParcelLayer, {Box(0, 0, 10, 10)}, {Box(4, 4, 2, 2)});
                      t.Parcel("105/2", Box(3, 3, 4, 4));
                    },
                    {"12.000"}},  // one piece with a hole: 16 less the 4 of the hole
        OverlapCase{"BothWithHoles",
                    [](ChecksTest& t) {
                      // In the strip y 5 to 10 the first hole covers y 5 to 6 and the second y 5.5
                      // to 7.5. Together they take y 5 to 7.5 over a width of 2, which is 5;
                      // subtracting them one by one would take 6, counting y 5.5 to 6 twice.
                      t.Area("105/1", ChecksTest::kParcelLayer, {Box(0, 0, 10, 10)}, {Box(4, 4, 2, 2)});
                      t.Area("105/2", ChecksTest::kParcelLayer, {Box(0, 5, 10, 10)}, {Box(4, 5.5, 2, 2)});
                    },
                    {"45.000"}},  // 50 less the 5 of the two holes' union within it
        // A parcel in the other's hole (an island in a courtyard) meets
        // it only along edges, if at all: the neighbour is still listed.
        OverlapCase{"ANeighbourAndOneInTheHole",
                    [](ChecksTest& t) {
                      // The strip y 7 to 10 misses the hole, so it counts in full: 3 by 10.
                      t.Area("105/1", ChecksTest::kParcelLayer, {Box(0, 0, 10, 10)}, {Box(4, 4, 2, 2)});
                      t.Parcel("105/2", Box(0, 7, 10, 10));
                      t.Parcel("105/3", Box(4.5, 4.5, 1, 1));
                    },
                    {"30.000"}},
        OverlapCase{"ANeighbourAndOneFillingTheHole",
                    [](ChecksTest& t) {
                      // Here the island's edges coincide with those of the hole, while in the case
                      // before it stands 0.5 clear on each side.
                      t.Area("105/1", ChecksTest::kParcelLayer, {Box(0, 0, 10, 10)}, {Box(4, 4, 2, 2)});
                      t.Parcel("105/2", Box(0, 7, 10, 10));
                      t.Parcel("105/3", Box(4, 4, 2, 2));
                    },
                    {"30.000"}},
        OverlapCase{"FirstOfTwoParts",
                    [](ChecksTest& t) {
                      // The second part, at y 30 to 40, is out of reach and adds nothing.
                      t.Area("105/1", ChecksTest::kParcelLayer, {Box(0, 0, 10, 10), Box(0, 30, 10, 10)});
                      t.Parcel("105/2", Box(0, 5, 10, 10));
                    },
                    {"50.000"}},
        OverlapCase{"SecondOfTwoParts",
                    [](ChecksTest& t) {
                      t.Parcel("105/1", Box(0, 5, 10, 10));
                      t.Area("105/2", ChecksTest::kParcelLayer, {Box(0, 0, 10, 10), Box(0, 30, 10, 10)});
                    },
                    {"50.000"}},
        OverlapCase{"BothPartsOfTheFirst",
                    [](ChecksTest& t) {
                      // The long parcel covers y 5 to 35, which takes 5 by 10 from each part, so
                      // one pair gives two rows.
                      t.Area("105/1", ChecksTest::kParcelLayer, {Box(0, 0, 10, 10), Box(0, 30, 10, 10)});
                      t.Parcel("105/2", Box(0, 5, 10, 30));
                    },
                    {"50.000", "50.000"}},
        // Common parts within a micrometre of a boundary are rounding, not
        // overlaps; anything wider is listed, however small its area.
        OverlapCase{"OverlappingByHalfAMicrometre",
                    [](ChecksTest& t) {
                      // The strip is 5e-7 wide, half the tolerance, so no row is written although
                      // the common area is not zero.
                      t.Parcel("105/1", Box(0, 0, 10, 10));
                      t.Parcel("105/2", Box(0, 10 - 5e-7, 10, 10));
                    },
                    {}},
        OverlapCase{"OverlappingByTwoMicrometres",
                    [](ChecksTest& t) {
                      // 2e-6 by 10 is 2e-5, which prints as 0.000; what the case shows is that the
                      // row exists.
                      t.Parcel("105/1", Box(0, 0, 10, 10));
                      t.Parcel("105/2", Box(0, 10 - 2e-6, 10, 10));
                    },
                    {"0.000"}},
        // A parcel drawn as a digitised curve (20,000 vertices) and its
        // neighbours: sides shared up to rounding, and a real overlap.
        OverlapCase{"DigitisedSideSharedUpToRounding",
                    [](ChecksTest& t) {
                      t.Parcel("105/1", Digitised(Box(0, 0, 10, 10), 5000, 0.0));
                      t.Parcel("105/2", Box(0, 10, 10, 10));
                    },
                    {}},
        OverlapCase{"DigitisedSideWithEveryOtherVertexInside",
                    [](ChecksTest& t) {
                      // The odd vertices lie up to 1 mm inside, so the ring meets y = 10 only at
                      // every other vertex and leaves small gaps there, not overlaps.
                      t.Parcel("105/1", Digitised(Box(0, 0, 10, 10), 5000, 0.001));
                      t.Parcel("105/2", Box(0, 10, 10, 10));
                    },
                    {}},
        OverlapCase{"DigitisedParcelOverlappingASmallOne",
                    [](ChecksTest& t) {
                      t.Parcel("105/1", Digitised(Box(0, 0, 10, 10), 5000, 0.0));
                      t.Parcel("105/2", Box(4, 9.96, 2, 10));
                    },
                    {"0.080"}},
        OverlapCase{"SmallParcelOverlappingADigitisedOne",
                    [](ChecksTest& t) {
                      // The zigzag takes half a millimetre on average off the depth of 0.04, so
                      // the area is 2 times 0.0395, or 0.079.
                      t.Parcel("105/1", Box(4, 9.96, 2, 10));
                      t.Parcel("105/2", Digitised(Box(0, 0, 10, 10), 5000, 0.001));
                    },
                    {"0.079"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChecksTest, OverlapRowsCarryTheDrawingPositionsOfBothParcelsOncePerPair) {
  const int a = Parcel("105/1", Box(0, 0, 10, 10));
  const int b = Parcel("105/2", Box(0, 9, 10, 10));
  // Each pair shares a 1 by 10 strip: y 9 to 10 for the first two parcels, x 9 to 10 for this one
  // with either of them.
  const int c = Parcel("105/3", Box(9, 0, 10, 20));
  Open();
  EXPECT_EQ(CheckOverlaps(Workspace()), 3);
  // Sorting by position keeps the test independent of the order in which the check finds the
  // pairs.
  const std::vector<Row> rows = Rows("SELECT * FROM AKontrolList ORDER BY PARSEL1Pos, PARSEL2Pos");
  ASSERT_EQ(rows.size(), 3u);
  const std::vector<std::pair<int, int>> pairs = {{a, b}, {a, c}, {b, c}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].at("PARSEL1Pos"), std::to_string(pairs[i].first));
    EXPECT_EQ(rows[i].at("PARSEL2Pos"), std::to_string(pairs[i].second));
    // The position is what the zoom of the list's "Yaklaş" takes.
    EXPECT_EQ(host_.ReadObject(std::stoi(rows[i].at("PARSEL1Pos"))).Name(), rows[i].at("PARSEL1"));
    EXPECT_EQ(host_.ReadObject(std::stoi(rows[i].at("PARSEL2Pos"))).Name(), rows[i].at("PARSEL2"));
    EXPECT_NO_THROW(Workspace().ZoomToObject(std::stoi(rows[i].at("PARSEL2Pos"))));
  }
  EXPECT_DOUBLE_EQ(std::stod(rows[0].at("CAKISMA")), 10.0);
  EXPECT_DOUBLE_EQ(std::stod(rows[1].at("CAKISMA")), 10.0);
  EXPECT_DOUBLE_EQ(std::stod(rows[2].at("CAKISMA")), 10.0);
}

TEST_F(ChecksTest, OverlapsOfOtherLayersAreNotParcelOverlaps) {
  Parcel("105/1", Box(0, 0, 10, 10));
  Block("105", Box(0, 5, 10, 10));
  // This area and the block each cover half of 105/1, so only their layers keep them off the list.
  Area("105/2", kPlainLayer, {Box(0, 5, 10, 10)});
  Open();
  EXPECT_EQ(CheckOverlaps(Workspace()), 0);
}

TEST_F(ChecksTest, NamesLongerThanTheirColumnAreListedWhole) {
  // The two names differ only in their twelfth and last character, so cutting them short would
  // make them the same.
  Parcel("12345/678901", Box(0, 0, 10, 10));
  Parcel("12345/678902", Box(0, 5, 10, 10));
  Open();
  EXPECT_EQ(CheckOverlaps(Workspace()), 1);
  const std::vector<Row> rows = Rows("SELECT PARSEL1, PARSEL2 FROM AKontrolList");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("PARSEL1"), "12345/678901");
  EXPECT_EQ(rows[0].at("PARSEL2"), "12345/678902");
}

}  // namespace
}  // namespace kroki::checks::testing
