// Layer roles: resolution into the role variables, the block list, layer
// update and role row edits, against the embedded host.
#include "db/roles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ui_port.h"
#include "cadhost/cad_host.h"
#include "db/profile.h"
#include "db/schema.h"
#include "host/polyline.h"
#include "test_support.h"

namespace kroki::db {
namespace {

namespace li = layerinfo;
using host::HostCoord;
using host::HostPolyline;

// The corners run counterclockwise from (x, y), and the first one is not repeated at the end.
HostPolyline RoleSquare(double x, double y, double size) {
  return HostPolyline({HostCoord(x, y), HostCoord(x + size, y), HostCoord(x + size, y + size), HostCoord(x, y + size)},
                      true);
}

// A drawing in the embedded host, a new project database and the default
// profile, with messages recorded.
class RolesTest : public ::testing::Test {
 protected:
  // The database file has to be created before it can be opened, and the profile id is read from
  // the opened database, so the order of these steps is fixed.
  void SetUp() override {
    host_.NewDocument();
    const std::string path = dir_.File("proje.db");
    CreateProjectDatabase(path, "");
    database_ = std::make_unique<Database>(path, "");
    profile_ = FirstProfileId(*database_);
  }

  // Adds a layer to the drawing only and returns its index; no role row comes with it. Flag does
  // the reverse, so a test can have a layer without a row or a row without a layer.
  int AddLayer(const std::string& name) { return host_.Layers().AddLayer(name, 7); }
  // Only switches flags on; a test that clears one calls EditRoleRow itself. Without a height, the
  // height already stored in the row stays.
  void Flag(const std::string& layer, std::vector<std::string> flags, std::optional<double> height = std::nullopt) {
    std::vector<std::pair<std::string, bool>> settings;
    for (std::string& flag : flags) settings.emplace_back(std::move(flag), true);
    EditRoleRow(*database_, profile_, layer, settings, height);
  }
  // Writes into the fixture's roles_ and ui_, which are not reset between calls: names from an
  // earlier resolution remain visible and messages add up.
  void Resolve() {
    ResolveRoles(*database_, profile_, host_, roles_, [this](const std::string& m) { ui_.Information(m); });
  }
  // Inserts a row directly, so that two rows may share a layer or a flag.
  void InsertRow(const std::string& layer, const char* flag) {
    // A column name cannot be bound as a parameter, so the flag is put into the statement's text,
    // while the profile and the layer name are bound.
    database_->Prepare(std::string("INSERT INTO LAYERINFO (FIRMAID, LAYER_NAME, ") + flag + ") VALUES (?1, ?2, 1)")
        .BindAll(profile_, layer)
        .Run();
  }
  std::vector<std::string> RowLayers() {
    std::vector<std::string> names;
    for (const RoleRow& row : LoadRoleRows(*database_, profile_)) names.push_back(row.layer_name);
    return names;
  }
  // Gives each of the five mandatory roles a layer and a row of its own, so that a resolution
  // after it reports nothing and a test can take away one role at a time.
  void MarkMandatoryRoles() {
    AddLayer("ADA");
    AddLayer("PARSEL");
    AddLayer("ADANO");
    AddLayer("PARSELNO");
    AddLayer("ESKI");
    Flag("ADA", {li::kAdaAlan});
    Flag("PARSEL", {li::kParselAlan});
    Flag("ADANO", {li::kAdaNo}, 3.0);
    Flag("PARSELNO", {li::kParselNo}, 2.0);
    Flag("ESKI", {li::kEParselNo}, 1.5);
  }

  // Members are destroyed in reverse order, so database_ is closed before dir_ goes.
  testing::TempDir dir_;
  cadhost::CadHost host_;
  std::unique_ptr<Database> database_;
  std::int64_t profile_ = 0;
  RoleVariables roles_;
  app::RecordingUiPort ui_;
};

TEST_F(RolesTest, ProfileWithoutRolesShowsTheFiveMessagesInOrder) {
  Resolve();
  // Comparing the whole list also shows that the roles that are not mandatory, such as owner, land
  // use or detail text, give no message when they are missing.
  EXPECT_EQ(ui_.Informations(), (std::vector<std::string>{
                                    "Ada Alan Tabakası İşaretlenmemiş..!!!",
                                    "Parsel Alan Tabakası İşaretlenmemiş..!!!",
                                    "Ada Numarası Tabakası İşaretlenmemiş..!!!",
                                    "Parsel Numarası Tabakası İşaretlenmemiş..!!!",
                                    "Eski Parsel Numarası Tabakası İşaretlenmemiş..!!!",
                                }));
  EXPECT_EQ(roles_.RoleBlockLayer, "");
  EXPECT_EQ(roles_.RoleParcelLayer, "");
}

TEST_F(RolesTest, EachMissingMandatoryRoleHasItsOwnMessage) {
  struct Case {
    const char* layer;
    const char* flag;
    const char* message;
  };
  const Case cases[] = {
      {"ADA", li::kAdaAlan, "Ada Alan Tabakası İşaretlenmemiş..!!!"},
      {"PARSEL", li::kParselAlan, "Parsel Alan Tabakası İşaretlenmemiş..!!!"},
      {"ADANO", li::kAdaNo, "Ada Numarası Tabakası İşaretlenmemiş..!!!"},
      {"PARSELNO", li::kParselNo, "Parsel Numarası Tabakası İşaretlenmemiş..!!!"},
      {"ESKI", li::kEParselNo, "Eski Parsel Numarası Tabakası İşaretlenmemiş..!!!"},
  };
  MarkMandatoryRoles();
  for (const Case& c : cases) {
    EditRoleRow(*database_, profile_, c.layer, {{c.flag, false}}, std::nullopt);
    // A fresh port and fresh role variables for each case, so that the list holds just the message
    // of the flag cleared in this pass.
    app::RecordingUiPort ui;
    RoleVariables roles;
    ResolveRoles(*database_, profile_, host_, roles, [&ui](const std::string& m) { ui.Information(m); });
    EXPECT_EQ(ui.Informations(), std::vector<std::string>{c.message}) << c.flag;
    // Marks the role again before the next pass; otherwise the second case would find two roles
    // missing and get two messages.
    EditRoleRow(*database_, profile_, c.layer, {{c.flag, true}}, std::nullopt);
  }
  Resolve();
  EXPECT_TRUE(ui_.Informations().empty());
}

TEST_F(RolesTest, MissingOwnerAndLandUseLayersAreCreatedWithColour25) {
  Resolve();
  Resolve();  // at every resolution; the second finds them there
  host::HostLayers& layers = host_.Layers();
  for (const char* name : {"PARSELMALIK", "PARSELNITELIK"}) {
    const int index = layers.IndexOf(name);
    // IndexOf gives a negative number for a layer that is not there, so the test has to stop here
    // before LayerAt is called with it.
    ASSERT_GE(index, 0) << name;
    EXPECT_EQ(layers.LayerAt(index).Colour(), 25) << name;
  }
  // With no row marked for these roles, the names of the created layers and the height 1.5 stand
  // in for the stored values.
  EXPECT_EQ(roles_.RoleOwnerLayer, "PARSELMALIK");
  EXPECT_EQ(roles_.RoleQualityLayer, "PARSELNITELIK");
  EXPECT_DOUBLE_EQ(roles_.RoleOwnerHeight, 1.5);
  EXPECT_DOUBLE_EQ(roles_.RoleQualityHeight, 1.5);
}

TEST_F(RolesTest, MarkedOwnerAndLandUseLayersAreTakenWithTheirHeights) {
  AddLayer("MALIK");
  AddLayer("NITELIK");
  Flag("MALIK", {li::kMalik}, 1.2);
  Flag("NITELIK", {li::kNitelik}, 0.8);
  Resolve();
  EXPECT_EQ(roles_.RoleOwnerLayer, "MALIK");
  EXPECT_DOUBLE_EQ(roles_.RoleOwnerHeight, 1.2);
  EXPECT_EQ(roles_.RoleQualityLayer, "NITELIK");
  EXPECT_DOUBLE_EQ(roles_.RoleQualityHeight, 0.8);
  // A negative index shows that the default layers are created only when no row is marked for the
  // role.
  EXPECT_LT(host_.Layers().IndexOf("PARSELMALIK"), 0);
  EXPECT_LT(host_.Layers().IndexOf("PARSELNITELIK"), 0);
}

TEST_F(RolesTest, BlockNumberHeightZeroBecomesFour) {
  struct Case {
    double stored;
    double resolved;
  };
  // Only a stored height of exactly 0 is replaced; 0.01 is kept, so the rule is no lower limit.
  // Each pass edits the same row of ADANO, overwriting the height of the pass before.
  const Case cases[] = {{0.0, 4.0}, {2.5, 2.5}, {4.0, 4.0}, {0.01, 0.01}};
  for (const Case& c : cases) {
    Flag("ADANO", {li::kAdaNo}, c.stored);
    Resolve();
    EXPECT_EQ(roles_.RoleBlockNoLayer, "ADANO");
    EXPECT_DOUBLE_EQ(roles_.RoleBlockNoHeight, c.resolved) << "stored " << c.stored;
  }
}

TEST_F(RolesTest, FirstRowWithAFlagWins) {
  InsertRow("PARSEL_A", li::kParselAlan);
  InsertRow("PARSEL_B", li::kParselAlan);
  InsertRow("DETAY_1", li::kDetayYazi);
  InsertRow("DETAY_2", li::kDetayYazi);
  // Only the detail layers are put into the drawing, because the sets hold layer indices. PARSEL_A
  // has no layer, and its name is still taken as the role's layer below.
  AddLayer("DETAY_1");
  AddLayer("DETAY_2");
  Resolve();
  EXPECT_EQ(roles_.RoleParcelLayer, "PARSEL_A");
  EXPECT_EQ(roles_.RoleDetailTextLayer, "DETAY_1");
  // Every row counts for the sets.
  EXPECT_EQ(roles_.DetailTextLayerSet,
            (host::HostEnumSet{host_.Layers().IndexOf("DETAY_1"), host_.Layers().IndexOf("DETAY_2")}));
}

TEST_F(RolesTest, NamesKeepTheirEarlierValuesWhenNoRowIsFound) {
  MarkMandatoryRoles();
  AddLayer("YAPI");
  Flag("YAPI", {li::kYapiTescilliAlan});
  Flag("DETAY", {li::kDetayYazi}, 1.0);
  Resolve();
  EXPECT_EQ(roles_.RoleRegBuildingLayer, "YAPI");
  // With the rows gone, the second resolution finds nothing to assign: names and heights stay as
  // the first one left them, while the sets are built anew and come out empty.
  DeleteRoleRows(*database_, profile_);
  Resolve();
  EXPECT_EQ(roles_.RoleBlockLayer, "ADA");
  EXPECT_EQ(roles_.RoleParcelLayer, "PARSEL");
  EXPECT_EQ(roles_.RoleRegBuildingLayer, "YAPI");
  EXPECT_EQ(roles_.RoleDetailTextLayer, "DETAY");
  EXPECT_DOUBLE_EQ(roles_.RoleDetailTextHeight, 1.0);
  EXPECT_EQ(roles_.RoleBlockNoLayer, "ADANO");
  // The first resolution had all mandatory roles and added no message, so all five come from the
  // second: 0 + 5.
  EXPECT_EQ(ui_.Informations().size(), 5u);
  EXPECT_TRUE(roles_.DetailTextLayerSet.Empty());
}

TEST_F(RolesTest, SetsHoldTheFlaggedLayersThatExist) {
  // Pairs each flag with the member its layers are gathered in, through a pointer to member, so
  // that one loop can check all the sets.
  struct Case {
    const char* flag;
    host::HostEnumSet RoleVariables::*set;
  };
  const Case cases[] = {
      {li::kKrokiLayer, &RoleVariables::SketchLayerSet},    {li::kDisLayer, &RoleVariables::OutsideLayerSet},
      {li::kNoktaNo, &RoleVariables::PointNoLayerSet},      {li::kBalastro, &RoleVariables::BalastroLayerSet},
      {li::kDetayYazi, &RoleVariables::DetailTextLayerSet}, {li::kCepheYaz, &RoleVariables::FrontageLayerSet},
      {li::kKomsuAlan, &RoleVariables::NeighbourLayerSet},  {li::kIrtLyr, &RoleVariables::EasementLayerSet},
  };
  for (const Case& c : cases) {
    const std::string present = std::string(c.flag) + "_VAR";
    const std::string missing = std::string(c.flag) + "_YOK";
    AddLayer(present);
    // The row whose layer is missing comes before the one whose layer exists, so a missing layer
    // must be passed over without ending the search.
    Flag(missing, {c.flag});
    Flag(present, {c.flag});
  }
  Resolve();
  for (const Case& c : cases) {
    const host::HostEnumSet& set = roles_.*c.set;
    // All cases are resolved together, so equality with a single index also shows that no layer of
    // another flag got into the set.
    EXPECT_EQ(set, host::HostEnumSet{host_.Layers().IndexOf(std::string(c.flag) + "_VAR")}) << c.flag;
  }
}

TEST_F(RolesTest, ResolutionReplacesTheSets) {
  AddLayer("A");
  AddLayer("B");
  Flag("A", {li::kKrokiLayer});
  Resolve();
  EXPECT_EQ(roles_.SketchLayerSet, host::HostEnumSet{host_.Layers().IndexOf("A")});
  // Layer A stays in the drawing and keeps its row; only the flag goes. A resolution that merely
  // added to the set would end with both A and B.
  EditRoleRow(*database_, profile_, "A", {{li::kKrokiLayer, false}}, std::nullopt);
  Flag("B", {li::kKrokiLayer});
  Resolve();
  EXPECT_EQ(roles_.SketchLayerSet, host::HostEnumSet{host_.Layers().IndexOf("B")});
}

TEST_F(RolesTest, BlockListIsSortedAsText) {
  const int block = AddLayer("ADA");
  const int other = AddLayer("DIGER");
  Flag("ADA", {li::kAdaAlan});
  // Added out of order on purpose. Compared character by character, "10" comes before "2", and
  // "101" before "1a" because digits sort before letters.
  for (const char* name : {"9", "10", "101", "2", "1a", "1"}) {
    host_.AddObject(host_.MakePolylineObject(name, 1, block, 0, 0.0, RoleSquare(0, 0, 10)));
  }
  host_.AddObject(host_.MakePolylineObject("5", 1, other, 0, 0.0, RoleSquare(0, 0, 10)));   // not the block layer
  host_.AddObject(host_.MakeTextObject(HostCoord(5, 5), "7", 0, 0, 2.0, 0.0, "M", block));  // not an area
  Resolve();
  EXPECT_EQ(BlockNames(host_, roles_), (std::vector<std::string>{"1", "10", "101", "1a", "2", "9"}));
}

// Covers two ways to have no block layer: no row is marked, and the marked layer is not in the
// drawing. The polyline on ADA is there both times and must not be listed.
TEST_F(RolesTest, BlockListIsEmptyWithoutABlockLayer) {
  const int layer = AddLayer("ADA");
  host_.AddObject(host_.MakePolylineObject("1", 1, layer, 0, 0.0, RoleSquare(0, 0, 10)));
  Resolve();
  EXPECT_TRUE(BlockNames(host_, roles_).empty());
  Flag("ADA_YOK", {li::kAdaAlan});  // marked but not in the drawing
  Resolve();
  EXPECT_TRUE(BlockNames(host_, roles_).empty());
}

// Starts from six rows, four of them for missing layers. Three of those follow one another, so a
// loop that skips the row after each one it removes would leave ESKI2 behind.
TEST_F(RolesTest, LayerUpdateAddsRowsAndRemovesRowsOfMissingLayers) {
  AddLayer("ADA");
  AddLayer("PARSEL");
  Flag("ADA", {li::kAdaAlan, li::kKrokiLayer}, 2.0);
  // Three rows of missing layers one after the other, and one more later.
  Flag("ESKI1", {li::kParselAlan});
  Flag("ESKI2", {li::kKrokiLayer});
  Flag("ESKI3", {li::kAdaNo});
  Flag("PARSEL", {li::kParselAlan});
  Flag("ESKI4", {li::kNoktaNo});
  const int layers_before = host_.Layers().LayerCount();

  const LayerUpdateResult result = UpdateRoleRows(*database_, profile_, host_.Layers());
  // Layer "0" comes with the new drawing and had no row yet; its row goes to the end, after the
  // kept ones.
  EXPECT_EQ(result.added, std::vector<std::string>{"0"});
  EXPECT_EQ(result.removed, (std::vector<std::string>{"ESKI1", "ESKI2", "ESKI3", "ESKI4"}));
  EXPECT_EQ(RowLayers(), (std::vector<std::string>{"ADA", "PARSEL", "0"}));
  EXPECT_EQ(host_.Layers().LayerCount(), layers_before);

  // The kept rows keep their flags; the new one has none.
  const std::vector<RoleRow> rows = LoadRoleRows(*database_, profile_);
  // The flags come back in an order of their own, not in the order they were set: ADA was marked
  // with kAdaAlan first.
  EXPECT_EQ(rows[0].flags, (std::vector<std::string>{li::kKrokiLayer, li::kAdaAlan}));
  EXPECT_DOUBLE_EQ(rows[0].yazi_boyu, 2.0);
  EXPECT_TRUE(rows[2].flags.empty());

  // A second update changes nothing.
  const LayerUpdateResult again = UpdateRoleRows(*database_, profile_, host_.Layers());
  EXPECT_TRUE(again.added.empty());
  EXPECT_TRUE(again.removed.empty());
}

TEST_F(RolesTest, LayerUpdateLeavesOtherProfilesAlone) {
  const std::int64_t other = InsertDefaultProfile(*database_);
  // The layer YOK is not in the drawing, so this row would be removed if the update did not keep
  // to the profile it is given.
  EditRoleRow(*database_, other, "YOK", {{li::kAdaAlan, true}}, std::nullopt);
  UpdateRoleRows(*database_, profile_, host_.Layers());
  ASSERT_EQ(LoadRoleRows(*database_, other).size(), 1u);
  EXPECT_EQ(LoadRoleRows(*database_, other)[0].layer_name, "YOK");
}

TEST_F(RolesTest, DeleteRoleRowsDeletesOnlyTheProfilesRows) {
  const std::int64_t other = InsertDefaultProfile(*database_);
  Flag("A", {li::kAdaAlan});
  Flag("B", {li::kParselAlan});
  EditRoleRow(*database_, other, "C", {{li::kAdaAlan, true}}, std::nullopt);
  // The return value is the number of deleted rows: A and B, but not C of the other profile.
  EXPECT_EQ(DeleteRoleRows(*database_, profile_), 2);
  EXPECT_TRUE(LoadRoleRows(*database_, profile_).empty());
  EXPECT_EQ(LoadRoleRows(*database_, other).size(), 1u);
}

TEST_F(RolesTest, EditRoleRowCreatesOneRowAndChangesFlags) {
  EditRoleRow(*database_, profile_, "NOKTA", {{"noktano", true}, {"KROKI_LAYER", true}}, 0.5);
  // The second call finds the row of the first. It clears one flag and sets another, leaves
  // noktano alone because it is not named, and keeps the height 0.5 because none is given.
  EditRoleRow(*database_, profile_, "NOKTA", {{"KROKI_LAYER", false}, {"Cepheyaz", true}}, std::nullopt);
  const std::vector<RoleRow> rows = LoadRoleRows(*database_, profile_);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].layer_name, "NOKTA");
  EXPECT_EQ(rows[0].flags, (std::vector<std::string>{li::kNoktaNo, li::kCepheYaz}));
  EXPECT_DOUBLE_EQ(rows[0].yazi_boyu, 0.5);
}

TEST_F(RolesTest, EditRoleRowRefusesNamesThatAreNotFlags) {
  // A flag is a column name and becomes part of the statement's text, so only known flags may
  // pass. Real columns that are no flags, such as LAYER_NAME, are refused like any other text.
  const std::string names[] = {"LAYER_NAME", "FIRMAID", "YaziBoyu", "ID", "ADA_ALAN = 1; DROP TABLE FIRMA; --", ""};
  for (const std::string& name : names) {
    EXPECT_THROW(EditRoleRow(*database_, profile_, "X", {{name, true}}, std::nullopt), DbError) << name;
  }
  // A refused name must not leave an empty row for layer X behind.
  EXPECT_TRUE(LoadRoleRows(*database_, profile_).empty());
  EXPECT_TRUE(database_->HasTable("FIRMA"));
}

TEST_F(RolesTest, LayerNamesAreBoundNotPasted) {
  // Holds both kinds of quotes and a statement of its own; pasted into SQL, it would end the
  // string early. Bound, it comes back unchanged, and both rows are still there at the end.
  const std::string name = "O'NEIL\"; DELETE FROM LAYERINFO; --";
  AddLayer(name);
  Flag(name, {li::kAdaAlan});
  Flag("İĞŞ ÇÖÜ", {li::kParselAlan});
  Resolve();
  EXPECT_EQ(roles_.RoleBlockLayer, name);
  EXPECT_EQ(roles_.RoleParcelLayer, "İĞŞ ÇÖÜ");
  EXPECT_EQ(LoadRoleRows(*database_, profile_).size(), 2u);
}

TEST(RoleFlags, FoundWithoutRegardToCase) {
  struct Case {
    const char* name;
    std::optional<std::string> flag;
  };
  // A match gives the flag's own spelling, not the caller's: "cepheyaz" gives "CepheYaz". Columns
  // that are no flags and the empty name give nullopt.
  const Case cases[] = {
      {"ADA_ALAN", "ADA_ALAN"},     {"ada_alan", "ADA_ALAN"},   {"cepheyaz", "CepheYaz"}, {"IRTLYR", "IrtLyr"},
      {"LAYER_NAME", std::nullopt}, {"YaziBoyu", std::nullopt}, {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FindRoleFlag(c.name), c.flag) << c.name;
}

}  // namespace
}  // namespace kroki::db
