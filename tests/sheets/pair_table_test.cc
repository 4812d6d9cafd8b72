/*
 * Checks how neighbouring parcels of a block are paired in the table parselBBdetay, how rows are
 * refreshed and how a partner is chosen from them. The fixture tests draw the block and parcels,
 * open the workspace, copy the parcels to the work layer and then call BuildPairTable, each step
 * using what the one before left. RefreshPairRows rewrites rows afterwards, and PairTable picks
 * the next candidate and its best partner from the finished table. One plain test covers rounding
 * to two decimals.
 */
#include "sheets/pair_table.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sheets/division.h"
#include "sheets/division_fixture.h"
#include "sheets/sheet_layers.h"

namespace kroki::sheets {
namespace {

using testing::Box;
using testing::DivisionTest;

// 0.125 and 0.375 are exact in binary, so times 100 they are true halves: 12.5 goes to the even 12
// and 37.5 to 38.
TEST(RoundHalfEven2, RoundsHalvesOfTheScaledValueToEven) {
  EXPECT_EQ(RoundHalfEven2(0.125), 0.12);
  EXPECT_EQ(RoundHalfEven2(0.375), 0.38);
  EXPECT_EQ(RoundHalfEven2(2.5), 2.5);
  // -1.005 has no exact double, so the expected value comes from the same scaling and not from a
  // literal that would assume a tie.
  EXPECT_EQ(RoundHalfEven2(-1.005), std::nearbyint(-1.005 * 100) / 100);
}

// One koor digit k with what a union of 200 m² filling its box gives under it: area 200 / k and
// ratio 1 * k, so k 100 means 2.0 and 100.0.
struct ScaleCase {
  int koor_digit;
  double initial_area;   // ovelapalan and sumoverlapalan of the initial fill
  double initial_ratio;  // overlapOran of the initial fill
};

void PrintTo(const ScaleCase& c, std::ostream* out) { *out << "k" << c.koor_digit; }

class PairScaleTest : public DivisionTest, public ::testing::WithParamInterface<ScaleCase> {
 protected:
  struct Row {
    double bbalan, ovelapalan, overlapOran, sumoverlapalan, sow, komsu;
    std::int64_t kroki;
  };
  // Each of the two parcels has one neighbour and so one row under its name; the second Step must
  // find nothing.
  Row ReadRow(const std::string& adi) {
    db::Statement read = ws_->Database().Prepare(
        "SELECT bbalan, ovelapalan, overlapOran, sumoverlapalan, sow, komsu, kroki FROM parselBBdetay WHERE adi = ?1");
    read.BindAll(adi);
    EXPECT_TRUE(read.Step()) << adi;
    Row row{read.Double(0), read.Double(1), read.Double(2), read.Double(3),
            read.Double(4), read.Double(5), read.Int(6)};
    EXPECT_FALSE(read.Step()) << "one row per direction";
    return row;
  }
};

TEST_P(PairScaleTest, InitialRowsCarryTheKoorDigitFactorAndRefreshedRowsDoNot) {
  const ScaleCase& c = GetParam();
  // Two 10 m squares side by side along Y: the union is 10 x 20 m and
  // fills its box; the long side over the short one is 2.
  Block("105", Box(0, 0, 10, 20));
  Parcel("105/1", Box(0, 0, 10, 10));
  Parcel("105/2", Box(0, 10, 10, 10));
  app::Workspace& ws = Open(10, {{"105/1", 3}, {"105/2", 4}}, c.koor_digit);
  CopyParcelsToWorkLayer(ws, "105");
  ASSERT_EQ(BuildPairTable(ws, "105"), 2);
  for (const char* adi : {"105/1", "105/2"}) {
    const Row row = ReadRow(adi);
    EXPECT_DOUBLE_EQ(row.bbalan, 100.0);
    // The sign of ovelapalan and overlapOran is left open, only their size is compared;
    // sumoverlapalan must be positive as well.
    EXPECT_DOUBLE_EQ(std::fabs(row.ovelapalan), c.initial_area) << adi;
    EXPECT_DOUBLE_EQ(std::fabs(row.overlapOran), c.initial_ratio) << adi;
    EXPECT_DOUBLE_EQ(row.sumoverlapalan, c.initial_area) << adi;
    EXPECT_DOUBLE_EQ(row.sow, 0.59);  // |1.41 - 20 / 10|
    EXPECT_DOUBLE_EQ(row.komsu, 10.0);
    // 3 + 4, the numbers given to Open for the two parcels.
    EXPECT_EQ(row.kroki, 7);
  }

  // Only 105/1 is named and only its extent is passed, yet the rows of both directions must come
  // out without the factor.
  RefreshPairRows(ws, "105", "105/1", "", Box(0, 0, 10, 10).Extent());
  for (const char* adi : {"105/1", "105/2"}) {
    const Row row = ReadRow(adi);
    EXPECT_DOUBLE_EQ(std::fabs(row.ovelapalan), 200.0) << adi;
    EXPECT_DOUBLE_EQ(std::fabs(row.overlapOran), 1.0) << adi;
    EXPECT_DOUBLE_EQ(row.sumoverlapalan, 200.0) << adi;
    EXPECT_DOUBLE_EQ(row.sow, 0.59);
    EXPECT_DOUBLE_EQ(row.komsu, 10.0);
    EXPECT_EQ(row.kroki, 7);
  }
}

// With k 1 the initial and the refreshed values agree; 100 and 1000 tell them apart.
INSTANTIATE_TEST_SUITE_P(KoorDigit, PairScaleTest,
                         ::testing::Values(ScaleCase{1, 200.0, 1.0}, ScaleCase{100, 2.0, 100.0},
                                           ScaleCase{1000, 0.2, 1000.0}),
                         [](const auto& info) { return "k" + std::to_string(info.param.koor_digit); });

TEST_F(DivisionTest, RefreshWithoutTheWorkingLayerSaysSoAndDropsTheRows) {
  Block("105", Box(0, 0, 10, 20));
  Parcel("105/1", Box(0, 0, 10, 10));
  Parcel("105/2", Box(0, 10, 10, 10));
  app::Workspace& ws = Open(10, {});
  CopyParcelsToWorkLayer(ws, "105");
  ASSERT_EQ(BuildPairTable(ws, "105"), 2);
  // The rows are there before the layer goes, so the count of 0 below is the work of the refresh
  // and not of an empty table.
  host_.Layers().DeleteLayer(host_.Layers().IndexOf(kWorkLayer), true);
  RefreshPairRows(ws, "105", "105/1", "105/2", Box(0, 0, 10, 20).Extent());
  EXPECT_EQ(ui_.Informations(), std::vector<std::string>{"Parsel Tabakası Yok"});
  EXPECT_EQ(std::get<std::int64_t>(ws.Database().QueryValue("SELECT count(*) FROM parselBBdetay")), 0);
}

TEST_F(DivisionTest, RowsOnlyForOutlinesWithArea) {
  Block("105", Box(0, 0, 10, 20));
  Parcel("105/1", Box(0, 0, 10, 10));
  Parcel("105/2", Box(0, 10, 10, 10));
  app::Workspace& ws = Open(10, {});
  CopyParcelsToWorkLayer(ws, "105");
  // A flat outline beside 105/2: its own row is left out, the other kept.
  const int layer = host_.Layers().IndexOf(kWorkLayer);
  host_.AddObject(host_.MakePolylineObject("105/3", 1, layer, 1, 0.0, testing::Ring("0 20, 5 20, 10 20")));
  // Two rows join 105/1 and 105/2; the third is the row of 105/2 with the flat outline as its
  // neighbour.
  EXPECT_EQ(BuildPairTable(ws, "105"), 3);
  EXPECT_EQ(std::get<std::int64_t>(ws.Database().QueryValue("SELECT count(*) FROM parselBBdetay WHERE adi = '105/3'")),
            0);
}

TEST_F(DivisionTest, CandidateIsTheSmallestAndItsPartnerTheBestRanked) {
  // 105/1 (100 m²) between 105/2 east of it (the union fills its box) and
  // 105/3 north of it (an L in a larger box).
  Block("105", Box(0, 0, 25, 30));
  Parcel("105/1", Box(0, 0, 10, 10));
  Parcel("105/2", Box(0, 10, 10, 20));
  Parcel("105/3", Box(10, 0, 15, 20));
  app::Workspace& ws = Open(10, {{"105/1", 1}, {"105/2", 1}, {"105/3", 1}});
  CopyParcelsToWorkLayer(ws, "105");
  BuildPairTable(ws, "105");
  // The outlines are found by layer index and loaded before PairTable gets them, so the copy to
  // the work layer has to come first.
  WorkOutlines outlines(host_, host_.Layers().IndexOf(kWorkLayer));
  outlines.LoadLayer();
  PairTable pairs(ws, outlines, "105");
  // The areas are 100, 200 and 300 m². Names in the set are passed over, and with all three in it
  // no candidate is left.
  EXPECT_EQ(pairs.NextCandidate({}), "105/1");
  EXPECT_EQ(pairs.NextCandidate({"105/1"}), "105/2");
  EXPECT_EQ(pairs.NextCandidate({"105/1", "105/2", "105/3"}), std::nullopt);
  // With 105/2 the union fills its 10 x 30 m box; with 105/3 it is 400 m² in a box of 25 x 20 =
  // 500. The first is expected although its side ratio of 3 is further from 1.41 than the other's
  // 1.25.
  EXPECT_EQ(pairs.BestPartner("105/1"), "105/2");
  EXPECT_EQ(pairs.BestPartner("105/9"), std::nullopt);

  // Candidates are the names that begin with the block number: block 106
  // takes none of these rows, block 10 would (the table only ever holds
  // the block being divided).
  EXPECT_EQ(PairTable(ws, outlines, "106").NextCandidate({}), std::nullopt);
  EXPECT_EQ(PairTable(ws, outlines, "10").NextCandidate({}), "105/1");
}

}  // namespace
}  // namespace kroki::sheets
