/*
 * Checks the texts a sketch takes from the project database: the parcel list of a sheet, the
 * labels stacked below a parcel number, the building letters, and the neighbour names with their
 * report names. Number texts and areas are drawn first and Open then builds the workspace. Rows
 * and profile switches follow, because the helpers write them through that workspace, and the pass
 * under test runs last. Results are read back layer by layer, and values that cannot be written as
 * they stand are also looked for in the log.
 */
#include "sketch/sketch_labels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "db/roles.h"
#include "sketch/sketch_layers.h"
#include "sketch_fixture.h"

namespace kroki::sketch {
namespace {

using host::HostCoord;
using host::HostObject;
using testing::At;
using testing::Box;

class LabelsTest : public testing::SketchTest {
 protected:
  // A parcel-number text as the sketch run places it: class "in" unless
  // told otherwise, justified "MC" so that the labels show they take the
  // number's justification.
  int NumberText(const std::string& value, const HostCoord& at, const std::string& cls = "in") {
    // Uses the PARSELNO role's height of 2.5, so the drawn number and the rewritten one have the
    // same size.
    HostObject text = host_.MakeTextObject(at, value, 0, 1, 2.5, 0.0, "MC", Layer(kParcelNoLayer));
    text.SetGisKey(cls);
    return host_.AddObject(text);
  }
  // Call after Open, since the row is written through the workspace's own database.
  void ParcelRow(const std::string& block, const std::string& parcel, const std::string& owner,
                 const std::string& land_use, const std::string& old_number) {
    ws_->Database()
        .Prepare("INSERT INTO ParselGeo (ADA, PARSEL, MALIK, NITELIK, EPARSELNO) VALUES (?1, ?2, ?3, ?4, ?5)")
        .BindAll(block, parcel, owner, land_use, old_number)
        .Run();
  }
  // Rows go in one by one in the order of the calls, which matters when a name is listed more than
  // once.
  void NeighbourName(const std::string& name, const std::string& report_name) {
    ws_->Database()
        .Prepare("INSERT INTO tblListeKomsuAd (KOMSU_ADI, KOMSU_RAPOR_ADI) VALUES (?1, ?2)")
        .BindAll(name, report_name)
        .Run();
  }
  std::vector<HostObject> Texts(const std::string& layer) { return ObjectsOn(layer, host::kTypeText); }
};

// ---- Sheet parcel list -----------------------------------------------------

TEST_F(LabelsTest, SheetParcelListHasOneQuotedEntryPerNumberOfTheSheet) {
  // This number already names its block, while "24" below does not and gets "105/" from the
  // argument, so both end up in the same form.
  NumberText("105/23", At(10, 10));
  NumberText("24", At(10, 30));
  // The class "out" keeps this number off the list.
  NumberText("25", At(10, 50), "out");
  app::Workspace& ws = Open();
  // Starts with an old entry to show that the list is rebuilt, not added to.
  SheetParcelList list = {"\"stale/1\""};
  CollectSheetParcels(ws, "105", list);
  EXPECT_EQ(list, (SheetParcelList{"\"105/23\"", "\"105/24\""}));
}

struct NumberCase {
  const char* label;
  const char* text;
  const char* expected;
};

void PrintTo(const NumberCase& c, std::ostream* out) { *out << c.label; }

// Needs no drawing or database, as the function under test works on text alone, so it does not use
// the sketch fixture.
class ParcelNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ParcelNumberTest, TakesThePartAfterTheSlash) { EXPECT_EQ(ParcelNumberOf(GetParam().text), GetParam().expected); }

// The number is the second part, not the last: "105/23/A" gives "23". A text without a slash is
// returned whole, and nothing after the slash gives an empty string.
INSTANTIATE_TEST_SUITE_P(Texts, ParcelNumberTest,
                         ::testing::Values(NumberCase{"block_and_parcel", "105/23", "23"},
                                           NumberCase{"parcel_alone", "23", "23"},
                                           NumberCase{"building_name", "105/23/A", "23"},
                                           NumberCase{"trailing_slash", "105/", ""},
                                           // The split helper keeps a quoted text whole.
                                           NumberCase{"quoted_text", "\"105/23\"", "23\""}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- Parcel information labels ---------------------------------------------

struct Label {
  const char* layer;
  std::string text;
  double below;  // distance below the number's anchor
  int flag;      // the fourth MakeTextObject argument
};

struct StackCase {
  const char* label;
  // A ":" separates two owners.
  std::string owner;
  const char* old_number;
  // The MalikBol switch: when on, an owner text with ":" is split over two lines.
  bool malik_bol;
  // In radians, as the test passes it to std::cos and std::sin.
  double rotation;
  std::vector<Label> expected;  // every text of the four label layers
};

void PrintTo(const StackCase& c, std::ostream* out) { *out << c.label; }

class ParcelStackTest : public LabelsTest, public ::testing::WithParamInterface<StackCase> {};

// The number is not edited in place: the original object is deleted and "23" is written at the
// same anchor, with the labels from the parcel's row below it.
TEST_P(ParcelStackTest, NumberIsRewrittenWithItsLabelsStackedBelow) {
  const StackCase& c = GetParam();
  const HostCoord anchor = At(10, 10);
  const int original = NumberText("105/23", anchor);
  app::Workspace& ws = Open();
  ParcelRow("105", "23", c.owner, "TARLA", c.old_number);
  // The main switch; without it nothing is labelled, whatever MalikBol says.
  SetProfile("Malik_Nitelik", std::int64_t{1});
  SetProfile("MalikBol", std::int64_t{c.malik_bol});
  LabelParcelInformation(ws, "105", c.rotation);

  EXPECT_THROW(host_.ReadObject(original), std::exception);
  // Gives each label layer the height of its role in SetUp, and also serves as the list of layers
  // to count.
  const std::map<std::string, double> heights = {
      {kParcelNoLayer, 2.5}, {kOldParcelNoLayer, 1.8}, {kQualityLayer, 1.1}, {kOwnerLayer, 1.2}};
  std::size_t written = 0;
  for (const auto& [layer, height] : heights) written += Texts(layer).size();
  // The count rules out extra texts, and the loop below then shows that each expected one is
  // there.
  EXPECT_EQ(written, c.expected.size());
  for (const Label& label : c.expected) {
    SCOPED_TRACE(label.text);
    const std::vector<HostObject> texts = Texts(label.layer);
    // Searches by value, because the order in which the labels are drawn is not part of the check.
    const auto found =
        std::find_if(texts.begin(), texts.end(), [&](const HostObject& t) { return t.TextValue() == label.text; });
    // Stops here when the text is absent, since found is dereferenced below.
    ASSERT_NE(found, texts.end());
    // The stack runs down along X and turns with the sketch. At rotation 0 a label 6.0 below moves
    // by 6.0 in X alone; at 0.1 it moves by about -5.970 in X and +0.599 in Y.
    EXPECT_NEAR(found->Point1().X(), anchor.X() - label.below * std::cos(c.rotation), 1e-9);
    EXPECT_NEAR(found->Point1().Y(), anchor.Y() + label.below * std::sin(c.rotation), 1e-9);
    EXPECT_DOUBLE_EQ(found->TextHeight(), heights.at(label.layer));
    EXPECT_DOUBLE_EQ(found->TextAngle(), c.rotation);
    EXPECT_EQ(found->Justification(), "MC");
    EXPECT_EQ(found->TextAttribute(), 0);
    EXPECT_EQ(found->TextFlag(), label.flag);
  }
}

// The fixture's parcel-number, old-number, land-use and owner layers.
constexpr const char* kNo = "PARSELNO";
// Must equal the fixture's protected constants, which the table below cannot name.
constexpr const char* kOld = "ESKIPARSELNO";
constexpr const char* kUse = "NITELIK";
constexpr const char* kOwn = "MALIK";

// The first label is 3.5 below the number and each later one 2.5 further: 3.5, 6.0, 8.5, 11.0.
// Without an old number the land use moves up into the first place. The limit for the second owner
// counts characters, not bytes: "AYŞE " is 5 characters, so 45 of the 60 K remain, although Ş
// takes two bytes in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Stacks, ParcelStackTest,
    ::testing::Values(
        StackCase{"two_owners_on_two_lines",
                  "AHMET:MEHMET",
                  "",
                  true,
                  0.0,
                  {{kNo, "23", 0, 1}, {kUse, "TARLA", 3.5, 1}, {kOwn, "AHMET", 6.0, 1}, {kOwn, "MEHMET", 8.5, 1}}},
        StackCase{"old_number_pushes_the_stack_down",
                  "AHMET:MEHMET",
                  "7",
                  true,
                  0.0,
                  {{kNo, "23", 0, 1},
                   {kOld, "7", 3.5, 0},
                   {kUse, "TARLA", 6.0, 1},
                   {kOwn, "AHMET", 8.5, 1},
                   {kOwn, "MEHMET", 11.0, 1}}},
        StackCase{"without_malik_bol_the_owner_is_one_line",
                  "AHMET:MEHMET",
                  "",
                  false,
                  0.0,
                  {{kNo, "23", 0, 1}, {kUse, "TARLA", 3.5, 1}, {kOwn, "AHMET:MEHMET", 6.0, 1}}},
        // An owner without ":" is one owner, blanks or not.
        StackCase{"owner_with_blanks_but_no_colon_is_one_line",
                  "AHMET YILMAZ",
                  "",
                  true,
                  0.0,
                  {{kNo, "23", 0, 1}, {kUse, "TARLA", 3.5, 1}, {kOwn, "AHMET YILMAZ", 6.0, 1}}},
        StackCase{"second_owner_holds_at_most_fifty_characters",
                  "ALİ:AYŞE " + std::string(60, 'K'),
                  "",
                  true,
                  0.0,
                  {{kNo, "23", 0, 1},
                   {kUse, "TARLA", 3.5, 1},
                   {kOwn, "ALİ", 6.0, 1},
                   {kOwn, "AYŞE " + std::string(45, 'K'), 8.5, 1}}},
        StackCase{"turned_sketch_stack_follows_the_rotation",
                  "AHMET:MEHMET",
                  "7",
                  true,
                  0.1,
                  {{kNo, "23", 0, 1},
                   {kOld, "7", 3.5, 0},
                   {kUse, "TARLA", 6.0, 1},
                   {kOwn, "AHMET", 8.5, 1},
                   {kOwn, "MEHMET", 11.0, 1}}}),
    [](const auto& info) { return std::string(info.param.label); });

// Two reasons to leave a number alone: 105/99 has no row in ParselGeo, and 105/23 has one but its
// class is "out".
TEST_F(LabelsTest, NumberWithoutParcelRowOrOfAnotherSheetStaysUnlabelled) {
  const int missing = NumberText("105/99", At(10, 10));
  const int outside = NumberText("105/23", At(10, 40), "out");
  app::Workspace& ws = Open();
  ParcelRow("105", "23", "AHMET", "TARLA", "");
  SetProfile("Malik_Nitelik", std::int64_t{1});
  LabelParcelInformation(ws, "105", 0.0);
  // The block prefix is the sign that the text was not touched, since a labelled number would read
  // "99" alone.
  EXPECT_EQ(host_.ReadObject(missing).TextValue(), "105/99");
  EXPECT_EQ(host_.ReadObject(outside).TextValue(), "105/23");
  EXPECT_TRUE(Texts(kOwnerLayer).empty());
  EXPECT_TRUE(Texts(kQualityLayer).empty());
}

// The row and the number match and the class is "in", so the switch is the only thing that
// prevents the labels.
TEST_F(LabelsTest, WithoutMalikNitelikNothingIsLabelled) {
  const int number = NumberText("105/23", At(10, 10));
  app::Workspace& ws = Open();
  ParcelRow("105", "23", "AHMET", "TARLA", "");
  SetProfile("Malik_Nitelik", std::int64_t{0});
  LabelParcelInformation(ws, "105", 0.0);
  EXPECT_EQ(host_.ReadObject(number).TextValue(), "105/23");
  EXPECT_TRUE(Texts(kOwnerLayer).empty());
}

// A value of the database that a text object cannot show is written as
// far as it can be shown and logged; the other labels are written as ever.
struct BadTextCase {
  const char* label;
  std::string owner;
  std::string land_use;
  // The texts expected on the owner layer, in drawing order; empty when nothing may be written.
  std::vector<std::string> owner_texts;
  std::vector<std::string> land_use_texts;
  // A part of the expected log line, which names the parcel and the value concerned.
  std::string log;
};

void PrintTo(const BadTextCase& c, std::ostream* out) { *out << c.label; }

class BadDatabaseTextTest : public LabelsTest, public ::testing::WithParamInterface<BadTextCase> {};

// Spoils one value of a parcel's row at a time and checks that the other labels and the number are
// still written.
TEST_P(BadDatabaseTextTest, IsWrittenAsFarAsItCanBeShownAndLogged) {
  const BadTextCase& c = GetParam();
  NumberText("105/23", At(10, 10));
  app::Workspace& ws = Open();
  ParcelRow("105", "23", c.owner, c.land_use, "");
  SetProfile("Malik_Nitelik", std::int64_t{1});
  // On for all cases, so that "AHMET:" is split and its empty second part is reached.
  SetProfile("MalikBol", std::int64_t{1});
  LabelParcelInformation(ws, "105", 0.0);
  std::vector<std::string> owners;
  for (const HostObject& t : Texts(kOwnerLayer)) owners.push_back(t.TextValue());
  std::vector<std::string> land_uses;
  for (const HostObject& t : Texts(kQualityLayer)) land_uses.push_back(t.TextValue());
  // Compares the whole lists, so an extra or an empty text fails as well.
  EXPECT_EQ(owners, c.owner_texts);
  EXPECT_EQ(land_uses, c.land_use_texts);
  EXPECT_TRUE(Logged(c.log)) << c.log;
  // The rewritten number replaces the original, so exactly one text is left on the layer. The
  // check also guards the front() call below.
  ASSERT_EQ(Texts(kParcelNoLayer).size(), 1u);
  EXPECT_EQ(Texts(kParcelNoLayer).front().TextValue(), "23");
}

// "\r\n" becomes a single blank, and a byte that is not valid UTF-8 becomes U+FFFD, the bytes EF
// BF BD. An owner of 300 characters is cut to 250. The literals with "E" are split because a hex
// escape takes every hex digit that follows, so "\xC7E" would be read as one escape.
INSTANTIATE_TEST_SUITE_P(
    Values, BadDatabaseTextTest,
    ::testing::Values(
        BadTextCase{"empty_owner", "", "TARLA", {}, {"TARLA"}, "105/23 parselinin maliki boş, yazılmadı"},
        BadTextCase{"empty_land_use", "AHMET", "", {"AHMET"}, {}, "105/23 parselinin niteliği boş, yazılmadı"},
        BadTextCase{"owner_with_line_break",
                    "AHMET\r\nYILMAZ",
                    "TARLA",
                    {"AHMET YILMAZ"},
                    {"TARLA"},
                    "105/23 parselinin maliki yazılamayan karakterler içeriyor"},
        BadTextCase{"land_use_not_utf8",
                    "AHMET",
                    "BAH\xC7"
                    "E",
                    {"AHMET"},
                    {"BAH\xEF\xBF\xBD"
                     "E"},
                    "105/23 parselinin niteliği yazılamayan karakterler içeriyor"},
        BadTextCase{"overlong_owner",
                    std::string(300, 'A'),
                    "TARLA",
                    {std::string(250, 'A')},
                    {"TARLA"},
                    "105/23 parselinin maliki 250 karakterden uzun, ilk 250 karakteri yazıldı"},
        BadTextCase{
            "second_owner_empty", "AHMET:", "TARLA", {"AHMET"}, {"TARLA"}, "105/23 parselinin maliki boş, yazılmadı"}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Building names ----------------------------------------------------------

struct BuildingCase {
  const char* label;
  double rotation;
  // Along X, the northing; dy is along Y, the easting.
  double dx;  // offset of the name from the building's centroid
  double dy;
};

void PrintTo(const BuildingCase& c, std::ostream* out) { *out << c.label; }

class BuildingNameTest : public LabelsTest, public ::testing::WithParamInterface<BuildingCase> {};

// Draws a registered building, an unregistered one and one without a letter, then checks layer,
// place, height and angle of the names.
TEST_P(BuildingNameTest, LetterStandsBesideTheCentroidOnItsNameLayer) {
  const BuildingCase& c = GetParam();
  // The three squares start at X 0, 20 and 40, so the centroids of the two with letters are at X 5
  // and 25, both at Y 5.
  Area("105/23/A", kRegisteredLayer, {Box(0, 0, 10, 10)});
  Area("105/23/B", kUnregisteredLayer, {Box(20, 0, 10, 10)});
  Area("105/23", kRegisteredLayer, {Box(40, 0, 10, 10)});  // no letter: logged, no name
  {
    // The block closes this handle before Open reads the roles. The call lists no flags and only
    // gives the layer a height; the letter is still expected afterwards, so the role flag from
    // SetUp has to survive it.
    db::Database database(db_path_, "");
    db::EditRoleRow(database, 1, kRegisteredLayer, {}, 1.7);
  }
  app::Workspace& ws = Open();
  SetProfile("BinaAdEkle", std::int64_t{1});
  AddBuildingNames(ws, c.rotation);

  // The fixture makes neither name layer, so the pass has to create both.
  const std::vector<HostObject> registered = Texts(kRegisteredNameLayer);
  const std::vector<HostObject> unregistered = Texts(kUnregisteredNameLayer);
  ASSERT_EQ(registered.size(), 1u);
  ASSERT_EQ(unregistered.size(), 1u);
  EXPECT_EQ(registered[0].TextValue(), "A");
  EXPECT_EQ(unregistered[0].TextValue(), "B");
  // At rotation 0 the letter is at 5 + 2 = 7 along X and stays at 5 along Y.
  EXPECT_NEAR(registered[0].Point1().X(), testing::kX + 5 + c.dx, 1e-6);
  EXPECT_NEAR(registered[0].Point1().Y(), testing::kY + 5 + c.dy, 1e-6);
  EXPECT_NEAR(unregistered[0].Point1().X(), testing::kX + 25 + c.dx, 1e-6);
  // The height set on the building's own layer comes before the detail-text height.
  EXPECT_DOUBLE_EQ(registered[0].TextHeight(), 1.7);
  // The unregistered layer has no height: the detail-text height.
  EXPECT_DOUBLE_EQ(unregistered[0].TextHeight(), 0.9);
  EXPECT_DOUBLE_EQ(registered[0].TextAngle(), c.rotation);
  EXPECT_EQ(registered[0].Justification(), "M");
  EXPECT_EQ(host_.Layers().LayerAt(host_.Layers().IndexOf(kRegisteredNameLayer)).Colour(), 10);
  // The building without a letter is reported in the log only; the error list has to stay empty.
  EXPECT_TRUE(Logged("105/23 yapısının adında yapı harfi yok"));
  EXPECT_TRUE(ui_.Errors().empty());
}

// The offset is not turned by the angle: it is a full 2.0 along one axis, north for the unturned
// sketch and east for the turned one. At 0.3 a turned offset would have a northing part of about
// 1.91, not 0.
INSTANTIATE_TEST_SUITE_P(Rotations, BuildingNameTest,
                         ::testing::Values(BuildingCase{"unturned_sketch_north_of_centroid", 0.0, 2.0, 0.0},
                                           BuildingCase{"turned_sketch_east_of_centroid", 0.3, 0.0, 2.0}),
                         [](const auto& info) { return std::string(info.param.label); });

// Checks that the name layer itself is not made, which is more than finding no text on it.
TEST_F(LabelsTest, WithoutBinaAdEkleNoBuildingNames) {
  Area("105/23/A", kRegisteredLayer, {Box(0, 0, 10, 10)});
  app::Workspace& ws = Open();
  SetProfile("BinaAdEkle", std::int64_t{0});
  AddBuildingNames(ws, 0.0);
  EXPECT_EQ(host_.Layers().IndexOf(kRegisteredNameLayer), -1);
}

// ---- Neighbour names and report names -----------------------------------------

TEST_F(LabelsTest, NeighbourAreaNameIsWrittenOnItsLayerAndReplacedByItsReportName) {
  // The area's middle is at (5, 20), and the name is expected 2 further along X, at (7, 20).
  Area("ATATÜRK CD", kNeighbourLayer, {Box(0, 0, 10, 40)});
  Area("İNÖNÜ SK", kNeighbourLayer, {Box(20, 0, 10, 40)});
  app::Workspace& ws = Open();
  NeighbourName("ATATÜRK CD", "Atatürk Caddesi");
  NeighbourName("İNÖNÜ SK", "");  // no report name: the name stays
  SetProfile("KomsuAd", std::int64_t{1});
  // Must run before the replacement, which works on texts that are already in the drawing.
  AddNeighbourNames(ws, 0.0);
  ReplaceNeighbourNames(ws);

  // Keyed by value, so the checks do not depend on which area was handled first.
  std::map<std::string, HostObject> names;
  for (const HostObject& t : Texts(kNeighbourNameLayer)) names[t.TextValue()] = t;
  ASSERT_EQ(names.size(), 2u);
  // Both names are asserted before the map is indexed, because operator[] would add an empty
  // object for an unknown key.
  ASSERT_TRUE(names.count("Atatürk Caddesi"));
  ASSERT_TRUE(names.count("İNÖNÜ SK"));
  EXPECT_NEAR(names["Atatürk Caddesi"].Point1().X(), testing::kX + 7, 1e-6);
  EXPECT_NEAR(names["Atatürk Caddesi"].Point1().Y(), testing::kY + 20, 1e-6);
  EXPECT_TRUE(ui_.Errors().empty());
}

// The texts are on the detail and outer layers, not the neighbour-name layer, so the replacement
// goes by the text and not by its layer.
TEST_F(LabelsTest, ReportNameReplacesEveryTextWithThatNameAndIsMendedWhenUnshowable) {
  const int road = Text(kDetailLayer, "ATATÜRK CD", At(0, 0));
  // Differs by the final dot alone, so only a whole text equal to the listed name is replaced, not
  // one that begins with it.
  const int other = Text(kDetailLayer, "ATATÜRK CD.", At(0, 10));
  const int bad = Text(kOuterLayer, "İNÖNÜ SK", At(0, 20));
  app::Workspace& ws = Open();
  NeighbourName("ATATÜRK CD", "Atatürk Caddesi");
  NeighbourName("İNÖNÜ SK", "İnönü\nSokak");
  ReplaceNeighbourNames(ws);
  EXPECT_EQ(host_.ReadObject(road).TextValue(), "Atatürk Caddesi");
  EXPECT_EQ(host_.ReadObject(other).TextValue(), "ATATÜRK CD.");
  // The line break in the report name is written as a blank, and the change is logged.
  EXPECT_EQ(host_.ReadObject(bad).TextValue(), "İnönü Sokak");
  EXPECT_TRUE(Logged("\"İNÖNÜ SK\" komşu adının rapor adı yazılamayan karakterler içeriyor"));
}

// A name listed more than once takes the first report name that is not
// empty, in the list's row order.
TEST_F(LabelsTest, NameListedTwiceTakesTheFirstNonEmptyReportName) {
  // Its rows are "", "Zeytinli Çayır" and "Atatürk Çayırı", with the other name's rows in between.
  // The first is passed over as empty and the second wins. The third would come first
  // alphabetically, so a choice by sorting would fail here, as it would for "Başka Tarla" and
  // "Tarla".
  const int meadow = Text(kDetailLayer, "ÇAYIR", At(0, 0));
  const int field = Text(kDetailLayer, "TARLA", At(0, 10));
  app::Workspace& ws = Open();
  NeighbourName("ÇAYIR", "");
  NeighbourName("TARLA", "Tarla");
  NeighbourName("ÇAYIR", "Zeytinli Çayır");
  NeighbourName("ÇAYIR", "Atatürk Çayırı");
  NeighbourName("TARLA", "Başka Tarla");
  ReplaceNeighbourNames(ws);
  EXPECT_EQ(host_.ReadObject(meadow).TextValue(), "Zeytinli Çayır");
  EXPECT_EQ(host_.ReadObject(field).TextValue(), "Tarla");
}

}  // namespace
}  // namespace kroki::sketch
