/*
 * Divides blocks of parcels into sheets and checks the outcome in the database (parselkume,
 * ParselGeo.krkno), in the outlines on the working and sheet layers, and in the log and error
 * lines of the recording port. The usual path is to draw blocks and parcels, call Open, then
 * Divide. Drawing comes first because Open reads the drawing and then sets the loads with an
 * UPDATE, which needs the parcel rows to exist. Some tests instead call a single step, such as
 * copying, pairing, merging or clearing, on the opened workspace. The last suite divides a
 * generated sample and hands the result as text files to a Python script that judges it
 * separately.
 */
#include "sheets/division.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>

#include "db/roles.h"
#include "host/errors.h"
#include "sample/generator.h"
#include "sheets/division_fixture.h"
#include "sheets/outlines.h"

namespace kroki::sheets {
namespace {

using testing::Box;
using testing::DivisionTest;
using testing::Ring;

TEST_F(DivisionTest, SingleParcelBlockGetsOneSheetAndTheCountCoversAllBlocks) {
  // Block 106 is divided first into two sheets (each parcel too heavy to
  // merge); then block 105 of one parcel reports all three outlines.
  Block("106", Box(100, 0, 20, 40));
  Parcel("106/1", Box(100, 0, 20, 20));
  Parcel("106/2", Box(100, 20, 20, 20));
  Block("105", Box(0, 0, 20, 20));
  Parcel("105/1", Box(0, 0, 20, 20));
  // 8 + 8 = 16 is not below MaxObje 10, so the two parcels of block 106 stay two sheets.
  Open(10, {{"106/1", 8}, {"106/2", 8}, {"105/1", 3}});
  Divide({"106"});
  EXPECT_TRUE(Logged("Ada Bölümleme Tamamlandı.2 ADET BÖLME"));
  ws_->adalistbox().CheckAll(false);
  Divide({"105"});
  // The count is 2 outlines left from block 106 plus 1 new one for 105, not just the sheets made
  // in this run.
  EXPECT_TRUE(Logged("Ada Bölümleme Tamamlandı.3 ADET BÖLME"));
  // A parcel that heads its own sheet keeps a null krkno; only parcels merged into or absorbed by
  // another one carry a name there.
  EXPECT_EQ(Krkno("105/1"), std::nullopt);
  const auto rows = SheetRows();
  // An ASSERT, because the next check indexes rows[0]. The rows are sorted by key, so 105_1 comes
  // before those of block 106.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], std::make_pair(std::string("105/1"), std::string("105_1")));
  // GoogleTest evaluates the streamed message only when the check fails, so front() is not called
  // on an empty error list.
  EXPECT_TRUE(ui_.Errors().empty()) << ui_.Errors().front();
}

// A front end that saves the drawing after the division runs it inside a
// transaction of its own and commits that only once the save succeeded; the
// division's own commits stay inside it.
TEST_F(DivisionTest, WorkInsideACallersTransactionIsKeptOnlyWithIt) {
  Block("106", Box(100, 0, 20, 40));
  Parcel("106/1", Box(100, 0, 20, 20));
  Parcel("106/2", Box(100, 20, 20, 20));
  Open(10, {{"106/1", 8}, {"106/2", 8}});
  {
    db::Transaction until_saved(ws_->Database());
    Divide({"106"});
    // The rows can be read here before any outer commit because SheetRows uses the same database
    // object that the transaction was opened on.
    EXPECT_EQ(SheetRows().size(), 2u);
  }  // the save failed: rolled back
  EXPECT_TRUE(SheetRows().empty());
  {
    db::Transaction until_saved(ws_->Database());
    Divide({"106"});
    until_saved.Commit();
  }
  // Two rows rather than four: the rolled-back run left none behind, and only the committed run
  // counts.
  EXPECT_EQ(SheetRows().size(), 2u);
  EXPECT_TRUE(ui_.Errors().empty()) << ui_.Errors().front();
}

// Loads of two neighbouring parcels, the limit, and the number of sheets that must result.
struct LoadCase {
  const char* label;
  int first;
  int second;
  int max_obje;
  int expected_sheets;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it in failure output;
// without it the struct would be printed as raw bytes.
void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.label; }

// DivisionTest already derives from ::testing::Test, so only WithParamInterface is added;
// TestWithParam would bring in a second Test base.
class MaxObjeTest : public DivisionTest, public ::testing::WithParamInterface<LoadCase> {};

// The parcels share a full 20 m border, so the loads alone decide whether they merge. The sheet
// rows and the working-layer outlines must agree on the number.
TEST_P(MaxObjeTest, NeighboursMergeOnlyStrictlyBelowMaxObje) {
  const LoadCase& c = GetParam();
  Block("105", Box(0, 0, 20, 40));
  Parcel("105/1", Box(0, 0, 20, 20));
  Parcel("105/2", Box(0, 20, 20, 20));
  Open(c.max_obje, {{"105/1", c.first}, {"105/2", c.second}});
  Divide({"105"});
  EXPECT_EQ(SheetRows().size(), static_cast<std::size_t>(c.expected_sheets)) << c.label;
  EXPECT_EQ(LayerObjects(kWorkLayer).size(), static_cast<std::size_t>(c.expected_sheets));
}

// Sums against the limit of 10: 4 + 5 = 9 merges, 5 + 5 = 10 does not, 6 + 5 = 11 does not. In the
// last case 10 + 0 = 10 is also refused, although the second parcel adds no load.
INSTANTIATE_TEST_SUITE_P(Loads, MaxObjeTest,
                         ::testing::Values(LoadCase{"below", 4, 5, 10, 1}, LoadCase{"equal", 5, 5, 10, 2},
                                           LoadCase{"above", 6, 5, 10, 2},
                                           LoadCase{"one_reaches_it_alone", 10, 0, 10, 2}),
                         [](const auto& info) { return std::string(info.param.label); });

// Two parcel outlines in the text form that Ring parses, as offsets from the grid origin.
struct ContactCase {
  const char* label;
  const char* first;
  const char* second;
};

void PrintTo(const ContactCase& c, std::ostream* out) { *out << c.label; }

class ContactTest : public DivisionTest, public ::testing::WithParamInterface<ContactCase> {};

// Checks the pair table first and the finished division second. Touching boxes are enough for a
// pair row, but a merge also needs a border of some length, which komsu reports as 0 here.
TEST_P(ContactTest, ParcelsWithoutASharedBorderNeverMerge) {
  const ContactCase& c = GetParam();
  Block("105", Box(-10, -10, 60, 60));
  Parcel("105/1", Ring(c.first));
  Parcel("105/2", Ring(c.second));
  // 1 + 1 = 2 is far below 100, so the load limit cannot be what keeps the parcels apart.
  app::Workspace& ws = Open(100, {{"105/1", 1}, {"105/2", 1}});
  CopyParcelsToWorkLayer(ws, "105");
  // An ASSERT, because with an empty table the loop below would run zero times and pass without
  // checking anything.
  ASSERT_EQ(BuildPairTable(ws, "105"), 2) << "the boxes touch, so both directions are rows";
  db::Statement komsu = ws.Database().Prepare("SELECT komsu FROM parselBBdetay");
  while (komsu.Step()) EXPECT_EQ(komsu.Double(0), 0.0) << c.label;
  Divide({"105"});
  EXPECT_EQ(SheetRows().size(), 2u) << c.label;
}

// In the first case the squares meet only at the point (10, 10), a contact of length zero. In the
// second the L covers X 0 to 10 and, beyond that, only Y 20 to 30, while the square starts at X 12
// and ends at Y 8: gaps of 2 and 12.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ContactTest,
    ::testing::Values(ContactCase{"corner", "0 0, 0 10, 10 10, 10 0", "10 10, 10 20, 20 20, 20 10"},
                      // An L whose box holds the square, 1 m away from it.
                      ContactCase{"apart", "0 0, 0 30, 30 30, 30 20, 10 20, 10 0", "12 0, 12 8, 30 8, 30 0"}),
    [](const auto& info) { return std::string(info.param.label); });

// Calls the copying step alone, then the whole division, and expects the same heads both times.
TEST_F(DivisionTest, EnclosedParcelIsAbsorbedBeforeTheRanking) {
  // 105/2 lies inside 105/1; 105/4 lies in the hole of the courtyard 105/3,
  // whose copy is its outer ring only.
  Block("105", Box(0, 0, 40, 100));
  Parcel("105/1", Box(0, 0, 40, 40));
  Parcel("105/2", Box(10, 10, 10, 10));
  // Drawn through Area because Parcel takes a single ring and cannot give the courtyard its hole.
  Area("105/3", parsel_, {Box(0, 60, 40, 40)}, {Box(10, 70, 20, 20)});
  Parcel("105/4", Box(10, 70, 20, 20));
  // Each enclosed pair adds up to 4 + 4 = 8, above the limit of 5, and is still joined: absorption
  // does not depend on MaxObje.
  app::Workspace& ws = Open(5, {{"105/1", 4}, {"105/2", 4}, {"105/3", 4}, {"105/4", 4}});
  // The result is 4 although two outlines remain on the layer, so it must not be taken for the
  // number of outlines left after absorption.
  EXPECT_EQ(CopyParcelsToWorkLayer(ws, "105"), 4);
  EXPECT_EQ(Krkno("105/2"), "105/1");
  EXPECT_EQ(Krkno("105/4"), "105/3");
  EXPECT_EQ(LayerNames(kWorkLayer), (std::vector<std::string>{"105/1", "105/3"}));
  for (const auto& copy : LayerObjects(kWorkLayer)) EXPECT_TRUE(copy.ComplexPolygon().Holes().empty());

  Divide({"105"});
  EXPECT_EQ(Krkno("105/2"), "105/1");
  EXPECT_EQ(Krkno("105/4"), "105/3");
  // 105/1 ends at Y 40 and 105/3 begins at Y 60, so the two heads do not touch and stay separate
  // sheets.
  EXPECT_EQ(SheetRows().size(), 2u);
}

// One parcel drawn inside another; only the names differ between cases, so the geometry cannot
// explain a different result.
struct AbsorbCase {
  const char* name;
  const char* block;
  const char* outer;
  const char* inner;
  bool absorbed;
};

void PrintTo(const AbsorbCase& c, std::ostream* out) { *out << c.name; }

class AbsorbTest : public DivisionTest, public ::testing::WithParamInterface<AbsorbCase> {};

// Both parcels lie within the one drawn block. Whether the inner one is absorbed must follow from
// the whole block number before the slash, not from a fixed count of leading characters.
TEST_P(AbsorbTest, OnlyAParcelOfTheSameBlockIsAbsorbed) {
  const AbsorbCase& c = GetParam();
  Block(c.block, Box(0, 0, 40, 40));
  Parcel(c.outer, Box(0, 0, 40, 40));
  Parcel(c.inner, Box(10, 10, 10, 10));
  app::Workspace& ws = Open(100, {{c.outer, 1}, {c.inner, 1}});
  CopyParcelsToWorkLayer(ws, c.block);
  if (c.absorbed) {
    EXPECT_EQ(Krkno(c.inner), c.outer);
    EXPECT_EQ(LayerNames(kWorkLayer), std::vector<std::string>{c.outer});
  } else {
    EXPECT_EQ(Krkno(c.inner), std::nullopt);
    // 1051/1 is expected among the copies made for block 105, so being copied and being absorbed
    // are separate decisions.
    EXPECT_EQ(LayerNames(kWorkLayer), (std::vector<std::string>{c.outer, c.inner}));
  }
}

INSTANTIATE_TEST_SUITE_P(Names, AbsorbTest,
                         ::testing::Values(
                             // The first three characters differ, the blocks agree.
                             AbsorbCase{"same_block_other_numbers", "1", "1/12", "1/5", true},
                             // The first three characters agree, the blocks differ.
                             AbsorbCase{"block_whose_number_begins_alike", "105", "105/1", "1051/1", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Block 1010 is there because its number begins with 101: clearing by a bare prefix would take its
// sheet too.
TEST_F(DivisionTest, DividingAgainClearsEveryEarlierSheetOfTheBlockWhereverItLies) {
  // Four parcels in a row, each too heavy to share a sheet: four sheets.
  Block("101", Box(0, 0, 20, 80));
  // Keeps the object indices so that the parcels can be deleted from the drawing later.
  std::vector<int> parcels;
  for (int i = 0; i < 4; ++i) parcels.push_back(Parcel("101/" + std::to_string(i + 1), Box(0, 20 * i, 20, 20)));
  Block("1010", Box(100, 0, 20, 20));
  Parcel("1010/1", Box(100, 0, 20, 20));
  Open(10, {{"101/1", 8}, {"101/2", 8}, {"101/3", 8}, {"101/4", 8}, {"1010/1", 1}});
  Divide({"101", "1010"});
  ASSERT_EQ(SheetRows().size(), 5u);

  // All parcels of the block but the first are deleted; read and divide
  // the block again: the sheets of the deleted parcels lie far from what
  // is left of the block, and still go.
  for (int i = 1; i < 4; ++i) host_.DeleteObject(parcels[static_cast<std::size_t>(i)]);
  // Must follow the deletions, so that the parcel rows match the drawing before the block is
  // divided again.
  reading::ReadDrawing(*ws_);
  // Leaves block 1010 out of the second run; its sheet then has to survive from the first.
  ws_->adalistbox().CheckAll(false);
  Divide({"101"});
  EXPECT_TRUE(ui_.Errors().empty()) << ui_.Errors().front();
  // Drawing order shows which outline is new: 1010/1 is kept from the first run, while 101/1 was
  // deleted and drawn again after it.
  EXPECT_EQ(LayerNames(kSheetLayer), (std::vector<std::string>{"1010/1", "101/1"}));
  EXPECT_EQ(LayerNames(kWorkLayer), (std::vector<std::string>{"1010/1", "101/1"}));
  // Sorted by key, 1010_1 precedes 101_1 because the fourth character decides and 0 sorts before
  // the underscore.
  EXPECT_EQ(SheetRows(), (std::vector<std::pair<std::string, std::string>>{{"1010/1", "1010_1"}, {"101/1", "101_1"}}));
}

// The outlines are placed by hand, without a division, so that name, key and position can be
// varied independently of each other.
TEST_F(DivisionTest, ClearingOnItsOwnFindsAMovedOutlineAndKeepsOtherBlocks) {
  Block("12", Box(0, 0, 20, 20));
  Parcel("12/1", Box(0, 0, 20, 20));
  app::Workspace& ws = Open(10, {{"12/1", 1}});
  // No division has run in this test, so the sheet layer is added here to hold the outlines.
  const int sheets = host_.Layers().AddLayer(kSheetLayer, 10);
  const auto outline = [&](const std::string& name, const std::string& key, double x) {
    host::HostObject object = host_.MakePolylineObject(name, 1, sheets, 0, 5.0, Box(x, 0, 20, 20));
    object.SetGisKey(key);
    return host_.AddObject(object);
  };
  outline("12/1", "12_1", 0);
  outline("12/7", "12_2", 5000);  // moved far away by hand
  // 120/1 begins with the same digits as block 12 and lies exactly where the moved 12/7 does, yet
  // must stay.
  outline("120/1", "120_1", 5000);
  // 1/1 covers the same ground as 12/1 and must also stay: position alone is no reason to delete
  // an outline.
  outline("1/1", "1_1", 0);
  ClearOldDivisions(ws, "12");
  EXPECT_EQ(LayerNames(kSheetLayer), (std::vector<std::string>{"120/1", "1/1"}));
}

// Each outer ring becomes an outline of its own under the parcel's name, so one parcel can have
// several copies with equal names.
TEST_F(DivisionTest, AreasWithHolesAreCopiedAsTheirOuterRings) {
  Block("105", Box(0, 0, 40, 100));
  // Two outer rings and a hole in the first; a clean ring with a repeated
  // vertex and a closing vertex equal to the first.
  Area("105/1", parsel_, {Box(0, 0, 40, 40), Box(0, 50, 10, 10)}, {Box(10, 10, 5, 5)});
  // Six vertices are given but only four differ: 0 70 appears twice at the start and once more as
  // the closing point.
  Parcel("105/2", Ring("0 70, 0 70, 0 80, 10 80, 10 70, 0 70"));
  app::Workspace& ws = Open(100, {});
  CopyParcelsToWorkLayer(ws, "105");
  const auto copies = LayerObjects(kWorkLayer);
  // Two outer rings of 105/1 plus the single ring of 105/2.
  ASSERT_EQ(copies.size(), 3u);
  EXPECT_EQ(copies[0].Name(), "105/1");
  EXPECT_EQ(copies[1].Name(), "105/1");
  EXPECT_EQ(copies[0].Polyline().VertexCount(), 4);
  // 40 x 40 = 1600; had the 5 x 5 hole been carried over, the area would be 1575.
  EXPECT_NEAR(copies[0].Area(), 1600.0, 1e-6) << "the hole is not copied";
  EXPECT_NEAR(copies[1].Area(), 100.0, 1e-6);
  EXPECT_EQ(copies[2].Polyline().VertexCount(), 4) << "repeated and closing vertices are left out";
  for (const auto& copy : copies) {
    EXPECT_TRUE(copy.ComplexPolygon().Holes().empty());
    // A plain copy has line type 1, whereas a merged outline has 3, as the merge test below
    // checks.
    EXPECT_EQ(copy.LineType(), 1);
  }
  EXPECT_EQ(host_.Layers().LayerAt(host_.Layers().IndexOf(kWorkLayer)).Colour(), 3);
}

TEST_F(DivisionTest, MergedSheetKeepsTheCandidatesName) {
  // 105/2 is the smaller outline, so it is the candidate and its name
  // survives on the working layer; renumbering names the sheet after the
  // smallest parcel number.
  Block("105", Box(0, 0, 20, 40));
  // The areas are 20 x 30 = 600 and 20 x 10 = 200, which makes 105/2 the smaller one.
  Parcel("105/1", Box(0, 0, 20, 30));
  Parcel("105/2", Box(0, 30, 20, 10));
  // 2 + 2 = 4 is below 10, so the merge is allowed.
  Open(10, {{"105/1", 2}, {"105/2", 2}});
  Divide({"105"});
  const auto work = LayerObjects(kWorkLayer);
  ASSERT_EQ(work.size(), 1u);
  EXPECT_EQ(work[0].Name(), "105/2");
  EXPECT_EQ(work[0].LineType(), 3);
  EXPECT_NEAR(work[0].Area(), 800.0, 1e-6);
  // krkno holds the name of the working outline, not the final sheet name: 105/1 points at 105/2
  // although the sheet ends up being called 105/1.
  EXPECT_EQ(Krkno("105/1"), "105/2");
  EXPECT_EQ(Krkno("105/2"), std::nullopt);
  EXPECT_EQ(SheetRows(), (std::vector<std::pair<std::string, std::string>>{{"105/1", "105_1"}}));
}

// The parameter is the value of cxNcUnion: true for the host's union, false for the toolkit's.
class UnionTest : public DivisionTest, public ::testing::WithParamInterface<bool> {};

// The host's union (cxNcUnion, the window's hidden default) and the
// toolkit's give the same sheets.
TEST_P(UnionTest, ThreeInARowMergeIntoOneSheetWithEveryParcelPointingAtTheHead) {
  Block("105", Box(0, 0, 20, 60));
  Parcel("105/1", Box(0, 0, 20, 20));
  Parcel("105/2", Box(0, 20, 20, 20));
  Parcel("105/3", Box(0, 40, 20, 20));
  // After the first merge the load is 3 + 3 = 6, and adding the third parcel gives 9, still below
  // 10. Two merges in succession are therefore needed.
  Open(10, {{"105/1", 3}, {"105/2", 3}, {"105/3", 3}});
  // Set after Open, which creates the workspace owning the window, and before Divide, which uses
  // the choice.
  ws_->Window().cxNcUnion = GetParam();
  Divide({"105"});
  const auto work = LayerObjects(kWorkLayer);
  ASSERT_EQ(work.size(), 1u);
  for (const char* parcel : {"105/1", "105/2", "105/3"}) {
    const auto head = Krkno(parcel);
    // The head itself must have no krkno and the others must name it directly. If 105/1 first
    // joined 105/2 and both then joined 105/3, 105/1 would have to say 105/3, not the name that
    // has vanished.
    EXPECT_TRUE(parcel == work[0].Name() ? !head.has_value() : head == work[0].Name()) << parcel;
  }
  EXPECT_EQ(SheetRows().size(), 1u);
  // The full row, 20 x 60 = 1200, with nothing lost or counted twice in the union.
  EXPECT_NEAR(work[0].Area(), 1200.0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Unions, UnionTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "host" : "toolkit"; });

TEST_F(DivisionTest, LogsEveryStepWithItsTime) {
  Block("105", Box(0, 0, 20, 40));
  Parcel("105/1", Box(0, 0, 20, 20));
  Parcel("105/2", Box(0, 20, 20, 20));
  // The workspace is opened by hand because the fixture's Open would read the drawing at once, and
  // this test needs it unread.
  ws_ = std::make_unique<app::Workspace>(host_, ui_, db_path_, app::Secret());
  ASSERT_TRUE(ws_->Open());
  // Added beforehand so that its absence after the division shows it was removed.
  host_.Layers().AddLayer(kBBoxLayer, 1);
  // Not read yet: the division reads first and keeps the tick.
  Divide({"105"});
  EXPECT_TRUE(ws_->DrawingRead());
  EXPECT_EQ(host_.Layers().IndexOf(kBBoxLayer), -1);
  // Only the shape of the time is matched, since the clock value differs from run to run.
  const std::string t = "[0-9]{2}:[0-9]{2}:[0-9]{2}";
  const std::vector<std::string> expected = {"^ start\\.\\." + t + "$",
                                             "^Proje bilgileri okunuyor\\.\\.\\.$",
                                             "^105 Nolu Ada İşleme Başlandı\\.\\." + t + "$",
                                             "^105 start\\.1" + t + "$",
                                             "^105 start\\.2" + t + "$",
                                             "^105 start\\.3" + t + "$",
                                             "^Ada Bölümleme Tamamlandı\\.1 ADET BÖLME$",
                                             "^105BÖLÜMLEME BİTTİ\\.\\." + t + "$"};
  std::size_t at = 0;
  // Moves on to the next pattern only when the current one matches. The lines must appear in this
  // order, but other log lines may stand between them.
  for (const std::string& line : ui_.LogLines()) {
    if (at < expected.size() && std::regex_search(line, std::regex(expected[at]))) ++at;
  }
  EXPECT_EQ(at, expected.size()) << "missing: " << (at < expected.size() ? expected[at] : "");
  EXPECT_TRUE(ui_.Errors().empty());
}

// The failing block stands between two others, so the test sees both what was finished before the
// error and what is not started after it.
TEST_F(DivisionTest, AnErrorStopsTheRemainingBlocksAndStillEnds) {
  // A block number that is not a whole number cannot colour its outlines.
  Block("105", Box(0, 0, 20, 20));
  Parcel("105/1", Box(0, 0, 20, 20));
  Block("A1", Box(100, 0, 20, 20));
  Parcel("A1/1", Box(100, 0, 20, 20));
  Block("B2", Box(200, 0, 20, 20));
  Parcel("B2/1", Box(200, 0, 20, 20));
  Open(10, {});
  Divide({"105", "A1", "B2"});
  ASSERT_EQ(ui_.Errors().size(), 1u);
  // rfind with position 0 can match only at the very start, so this is a prefix test that leaves
  // the rest of the message open.
  EXPECT_EQ(ui_.Errors()[0].rfind("İterasyon işleminde hata oluştu..", 0), 0u) << ui_.Errors()[0];
  EXPECT_FALSE(Logged("B2 Nolu Ada"));
  EXPECT_TRUE(Logged("A1BÖLÜMLEME BİTTİ.."));
  // Only the outline of block 105 is counted; A1 failed and B2 was not begun.
  EXPECT_TRUE(Logged("Ada Bölümleme Tamamlandı.1 ADET BÖLME"));
}

TEST_F(DivisionTest, CandidateWithoutPartnerIsPassedOverAndTheDivisionEnds) {
  // A ranking that offers nobody: every candidate would be chosen again
  // forever without the guard.
  Block("105", Box(0, 0, 20, 60));
  Parcel("105/1", Box(0, 0, 20, 20));
  Parcel("105/2", Box(0, 20, 20, 20));
  Parcel("105/3", Box(0, 40, 20, 20));
  // The loads add up to 3, well below 10, so with the normal ranking nothing about load would stop
  // these neighbours from merging.
  app::Workspace& ws = Open(10, {{"105/1", 1}, {"105/2", 1}, {"105/3", 1}});
  // Replaced after Open, on the workspace's own database. The new view keeps the column names adi,
  // overlapadi and Oranti, but WHERE 0 lets no row through.
  ws.Database().Exec(
      "DROP VIEW qrparam1; CREATE VIEW qrparam1 AS SELECT adi, overlapadi, 0 AS Oranti FROM parselBBdetay WHERE 0");
  Divide({"105"});
  EXPECT_EQ(SheetRows().size(), 3u);
  for (const char* parcel : {"105/1", "105/2", "105/3"}) {
    EXPECT_TRUE(Logged(std::string(parcel) + " birleştirilemedi")) << parcel;
  }
  EXPECT_TRUE(Logged("Ada Bölümleme Tamamlandı.3 ADET BÖLME"));
}

TEST_F(DivisionTest, MergeOfAMissingOutlineIsAnError) {
  Block("105", Box(0, 0, 20, 40));
  Parcel("105/1", Box(0, 0, 20, 20));
  app::Workspace& ws = Open(10, {});
  // Puts 105/1 on the working layer, so in each call below exactly one of the two names can be
  // found.
  CopyParcelsToWorkLayer(ws, "105");
  EXPECT_THROW(MergeSheetOutlines(ws, "105/1", "105/9"), host::HostError);
  EXPECT_THROW(MergeSheetOutlines(ws, "105/9", "105/1"), host::HostError);
  // The outline that does exist must survive both failed calls, whichever argument it was passed
  // as.
  EXPECT_EQ(LayerNames(kWorkLayer), std::vector<std::string>{"105/1"});
}

// --- The sample project, checked by an independent oracle ------------------

void Dump(app::Workspace& ws, host::HostApp& host, const std::string& folder) {
  // Writes Y before X, so the easting comes first, and repeats the first vertex at the end because
  // WKT rings must be closed. The ring needs at least one vertex, as Vertex(0) is read without a
  // check.
  const auto ring_wkt = [](const host::HostPolyline& ring) {
    std::string text = "(";
    for (const auto& p : ring.Vertices()) text += std::to_string(p.Y()) + " " + std::to_string(p.X()) + ", ";
    const auto& first = ring.Vertex(0);
    return text + std::to_string(first.Y()) + " " + std::to_string(first.X()) + ")";
  };
  // With two outer rings and one hole the text has the form MULTIPOLYGON(((outer 1), (hole)),
  // ((outer 2))).
  const auto area_wkt = [&](const host::HostComplexPoly& area) {
    std::string text = "MULTIPOLYGON(";
    for (std::size_t i = 0; i < area.OuterRings().size(); ++i) {
      text += (i ? ", (" : "(") + ring_wkt(area.OuterRings()[i]);
      // Holes go with the first outer ring; enough for the generator's
      // courtyards.
      if (i == 0) {
        for (const auto& hole : area.Holes()) text += ", " + ring_wkt(hole);
      }
      text += ")";
    }
    return text + ")";
  };
  // The three files have no header line, so the reader depends on the column order. The streams
  // are flushed and closed when the function returns, which has to happen before the script opens
  // them.
  std::ofstream parcels(folder + "/parcels.tsv");
  db::Statement rows = ws.Database().Prepare("SELECT ADI, ADA, PARSEL, krkno, kroki, OBJPOS FROM ParselGeo");
  while (rows.Step()) {
    // A null krkno becomes an empty field, which keeps the column count constant. OBJPOS is the
    // object index through which the parcel's geometry is fetched from the drawing.
    parcels << rows.Text(0) << '\t' << rows.Text(1) << '\t' << rows.Text(2) << '\t'
            << (rows.IsNull(3) ? "" : rows.Text(3)) << '\t' << rows.Int(4) << '\t'
            << area_wkt(host.ReadObject(static_cast<int>(rows.Int(5))).ComplexPolygon()) << '\n';
  }
  std::ofstream sheets(folder + "/sheets.tsv");
  host::HostScan scan = host.BeginScan(std::nullopt, host::HostEnumSet{host.Layers().IndexOf(kSheetLayer)},
                                       host::HostEnumSet{host::kTypePolyline});
  host::HostObject outline;
  while (scan.NextObject(outline)) {
    sheets << outline.Name() << '\t' << outline.GisKey() << '\t' << area_wkt(outline.ComplexPolygon()) << '\n';
  }
  std::ofstream kume(folder + "/kume.tsv");
  db::Statement kume_rows = ws.Database().Prepare("SELECT adi, giscode FROM parselkume");
  while (kume_rows.Step()) kume << kume_rows.Text(0) << '\t' << kume_rows.Text(1) << '\n';
}

// The two profile settings that are passed both to the division and to the checking script, so
// both work by the same rules.
struct SampleCase {
  const char* label;
  int max_obje;
  int koor_digit;
};

void PrintTo(const SampleCase& c, std::ostream* out) { *out << c.label; }

class SampleDivisionTest : public DivisionTest, public ::testing::WithParamInterface<SampleCase> {};

TEST_P(SampleDivisionTest, EveryParcelInOneSheetAndNoMergeableNeighboursLeft) {
  const SampleCase& c = GetParam();
  // Starts a new drawing in place of the one from SetUp; the test likewise uses its own database
  // file instead of proje.kdb.
  host_.NewDocument();
  sample::SampleOptions options;
  options.blocks = 4;
  // A fixed seed keeps the sample, and so the expected result, the same on every run.
  options.seed = 7;
  const sample::SampleReport report = sample::GenerateSample(host_, options);
  const std::string path = dir_.File("sample.kdb");
  db::CreateProjectDatabase(path, "");
  {
    // The inner scope closes this connection before the workspace opens the same file.
    db::Database database(path, "");
    const std::pair<const char*, std::vector<std::pair<std::string, bool>>> roles[] = {
        {"block", {{"ADA_ALAN", true}}},
        {"parcel", {{"PARSEL_ALAN", true}, {"KROKI_LAYER", true}}},
        {"building_registered", {{"YAPI_TESCILLI_ALAN", true}, {"KROKI_LAYER", true}}},
        {"owner", {{"MALIK", true}}},
        {"land_use", {{"NITELIK", true}}},
        {"block_no", {{"ADANO", true}}},
        {"parcel_no", {{"PARSELNO", true}}},
        {"old_parcel_no", {{"EPARSELNO", true}}},
        {"point", {{"KROKI_LAYER", true}}},
        {"road", {{"KOMSU_ALAN", true}}}};
    // Looks up the layer the generator reported for each role and skips roles it did not report,
    // so no row is written without a layer.
    for (const auto& [role, flags] : roles) {
      const auto layer = report.roles.find(role);
      if (layer != report.roles.end()) db::EditRoleRow(database, 1, layer->second, flags, 1.0);
    }
  }
  ws_ = std::make_unique<app::Workspace>(host_, ui_, path, app::Secret());
  ASSERT_TRUE(ws_->Open());
  ws_->Profile().Set("MaxObje", std::int64_t{c.max_obje});
  ws_->Profile().Set("Koor_digit", std::int64_t{c.koor_digit});
  ws_->SaveProfile();
  ws_->adalistbox().CheckAll(true);
  // Joins the listed block numbers with commas: 101 and 102 would become 101,102, the form given
  // to the script's --blocks option.
  std::string blocks;
  for (const auto& item : ws_->adalistbox().Items()) blocks += (blocks.empty() ? "" : ",") + item.text;
  btnAdabolClick(*ws_);
  // An ASSERT, so that the script is not run on the remains of a failed division.
  ASSERT_TRUE(ui_.Errors().empty()) << ui_.Errors().front();

  Dump(*ws_, host_, dir_.Path().string());
  const auto result = kroki::testing::Run(
      kroki::testing::Python() + " " +
      kroki::testing::ShellQuote(kroki::testing::SourcePath("tests/sheets/division_oracle.py")) + " " +
      kroki::testing::ShellQuote(dir_.Path().string()) + " --max-obje " + std::to_string(c.max_obje) +
      " --koor-digit " + std::to_string(c.koor_digit) + " --blocks " + blocks);
  EXPECT_EQ(result.exit_code, 0) << result.output;
  // The exit code alone is not enough: a script that ended early with code 0 but printed no OK
  // must also fail the test.
  EXPECT_NE(result.output.find("OK"), std::string::npos) << result.output;
  // Stores the script's output in the XML or JSON test report, so it can be read for passing runs
  // too.
  RecordProperty("oracle", result.output);
}

// Covers a low and a high load limit at Koor_digit 100, then a different Koor_digit with a limit
// in between.
INSTANTIATE_TEST_SUITE_P(Settings, SampleDivisionTest,
                         ::testing::Values(SampleCase{"default_load", 15, 100}, SampleCase{"large_sheets", 60, 100},
                                           SampleCase{"millimetres", 40, 1000}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace kroki::sheets
