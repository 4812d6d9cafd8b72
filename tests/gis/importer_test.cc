/*
 * Runs the importer end to end: a test writes a source file into a temporary directory, imports it
 * into a fresh document, then compares the drawn objects and the returned report with what the
 * file holds. Sources come from a Python oracle script, from ezdxf or from text written in place,
 * so the expected values do not depend on the importer itself. The table-driven suites cover
 * zones, text encodings, bad input and point names; the single tests cover where names and layer
 * roles come from. Layers are looked up by name after the import, because it is the import that
 * creates them.
 */
#include "gis/importer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cadhost/cad_host.h"
#include "gis/gis_error.h"
#include "test_support.h"

namespace kroki::gis {
namespace {

using testing::TempDir;

// The arguments go to the shell as they are, so callers quote paths and free text themselves.
// Standard error is dropped to keep the output parseable. A failing script is recorded as a test
// failure, but its output is still returned and the caller goes on.
std::string Oracle(const std::string& arguments) {
  const testing::CommandResult result = testing::Run(
      testing::ShellQuote(testing::Python()) + " " +
      testing::ShellQuote(testing::SourcePath("tests/gis/gis_oracle.py")) + " " + arguments + " 2>/dev/null");
  EXPECT_EQ(result.exit_code, 0) << result.output;
  return result.output;
}

// "name area" lines as a map.
std::map<std::string, double> NamedAreas(const std::string& lines) {
  std::map<std::string, double> areas;
  // Reading stops at the first pair that does not parse. Names may hold no spaces, which parcel
  // numbers such as 101/1 satisfy.
  std::istringstream in(lines);
  std::string name;
  double area = 0.0;
  while (in >> name >> area) areas[name] = area;
  return areas;
}

// The named areas of one layer of the drawing.
std::map<std::string, double> DrawnAreas(cadhost::CadHost& host, const std::string& layer) {
  std::map<std::string, double> areas;
  const int index = host.Layers().IndexOf(layer);
  // A layer that was not created gives an empty map, so the caller's comparison fails instead of
  // the scan running on a negative index.
  if (index < 0) return areas;
  host::HostScan scan = host.BeginScan(std::nullopt, host::HostEnumSet{index}, host::HostEnumSet{host::kTypePolyline});
  // Objects with the same name share one entry and the last one wins, so all unnamed areas of a
  // layer show up as a single "".
  host::HostObject object;
  while (scan.NextObject(object)) areas[object.Name()] = object.Area();
  return areas;
}

// Gives one "id: reason" line for each item. It serves as the failure message in most tests, and
// the bad-input suite searches it for the expected text.
std::string Reasons(const std::vector<ListedFeature>& items) {
  std::string text;
  for (const ListedFeature& item : items) text += item.id + ": " + item.reason + "\n";
  return text;
}

// A place in WGS84 degrees and the EPSG code the importer must choose for it.
struct ZoneFixture {
  const char* name;
  double longitude;
  double latitude;
  int epsg;
};

// Without this overload GoogleTest would print the parameter as raw bytes; the overloads for the
// other case types serve the same purpose.
void PrintTo(const ZoneFixture& c, std::ostream* os) { *os << c.name; }

class ImportWgs84Parcels : public ::testing::TestWithParam<ZoneFixture> {};

TEST_P(ImportWgs84Parcels, AreasMatchAnIndependentReprojectionInTheZoneOfTheirLongitude) {
  TempDir dir;
  const std::string source = dir.File("parsel.geojson");
  Oracle("parcels " + testing::ShellQuote(source) + " " + std::to_string(GetParam().longitude) + " " +
         std::to_string(GetParam().latitude));
  cadhost::CadHost host;
  host.NewDocument();
  ImportOptions options;
  options.sources = {source};
  // No zone is given in the options, so the importer has to derive it from the longitudes in the
  // file.
  const ImportReport report = ImportSources(host, options);
  EXPECT_EQ(report.epsg, GetParam().epsg);
  // Six parcels, three in each of blocks 101 and 102, all numbered by their own attributes.
  EXPECT_EQ(report.named_from_attributes, 6);
  EXPECT_TRUE(report.not_named.empty()) << Reasons(report.not_named);

  // The oracle reprojects the same file into the expected zone. A wrong choice of zone would
  // therefore show in the areas as well as in the reported code.
  const std::map<std::string, double> expected =
      NamedAreas(Oracle("areas " + testing::ShellQuote(source) + " " + std::to_string(GetParam().epsg)));
  const std::map<std::string, double> drawn = DrawnAreas(host, "parsel");
  // Equal sizes, together with finding every expected name below, prove that both maps hold the
  // same parcels.
  ASSERT_EQ(drawn.size(), expected.size());
  for (const auto& [name, area] : expected) {
    // This has to stop the test, since at() on the next line throws for a missing name.
    ASSERT_TRUE(drawn.count(name)) << name;
    EXPECT_NEAR(drawn.at(name), area, 0.01) << name;
  }
  // Blocks dissolved from their parcels: each the sum of its three.
  const std::map<std::string, double> blocks = DrawnAreas(host, "ADA");
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_NEAR(blocks.at("101"), expected.at("101/1") + expected.at("101/2") + expected.at("101/3"), 0.01);
  EXPECT_EQ(report.blocks_dissolved, 2);
}

// The zones are 3° wide and centred on 27°, 30° and 33°, so 28.5° is the border between the first
// two. 28.40 lies just west of it and 28.52 just east, which catches a border taken from the wrong
// side.
INSTANTIATE_TEST_SUITE_P(Cases, ImportWgs84Parcels,
                         ::testing::Values(ZoneFixture{"west_of_the_28_5_border", 28.40, 40.10, 5253},
                                           ZoneFixture{"east_of_the_28_5_border", 28.52, 40.10, 5254},
                                           ZoneFixture{"ankara", 32.85, 39.92, 5255}),
                         [](const ::testing::TestParamInfo<ZoneFixture>& info) {
                           // GoogleTest accepts only letters, digits and underscores here, so the
                           // case names are written that way.
                           return std::string(info.param.name);
                         });

TEST(ImportSources, OwnerAndLandUseBecomeTextsInsideTheirParcelsOnRoleLayers) {
  TempDir dir;
  const std::string source = dir.File("parsel.geojson");
  Oracle("parcels " + testing::ShellQuote(source) + " 32.85 39.92");
  cadhost::CadHost host;
  host.NewDocument();
  ImportOptions options;
  options.sources = {source};
  const ImportReport report = ImportSources(host, options);
  EXPECT_EQ(report.per_role.at("owner"), 6);
  EXPECT_EQ(report.per_role.at("land_use"), 6);
  // The layers for owners and land use are made by the importer, and each must carry the role of
  // the same name.
  EXPECT_TRUE(report.layer_roles.at("MALIK").Has("MALIK"));
  EXPECT_TRUE(report.layer_roles.at("NITELIK").Has("NITELIK"));
  // Every owner text lies inside the parcel it belongs to.
  std::map<std::string, host::HostObject> parcels;
  // Collected in a first pass, because a text may come before its parcel in the drawing order.
  host.Active().ForEach([&](int, const host::HostObject& o) {
    if (o.LayerIndex() == host.Layers().IndexOf("parsel")) parcels[o.Name()] = o;
  });
  // Counts one for each pair of an owner text and a parcel containing its anchor. Six texts over
  // parcels that do not overlap add up to 6 only when each text lies in a parcel.
  int inside = 0;
  host.Active().ForEach([&](int, const host::HostObject& o) {
    // Leaves the callback for this object only; the walk goes on with the next one.
    if (o.LayerIndex() != host.Layers().IndexOf("MALIK")) return;
    EXPECT_EQ(o.TextValue(), "Ayşe Yılmaz");
    for (const auto& [name, parcel] : parcels) inside += parcel.ContainsPoint(host.TextAnchor(o)) ? 1 : 0;
  });
  EXPECT_EQ(inside, 6);
}

TEST(ImportSources, NamesTheAreasOfAnotherProgramsDrawingFromTheTextsInside) {
  TempDir dir;
  const std::string source = dir.File("mahalle.dxf");
  Oracle("dxf " + testing::ShellQuote(source));
  cadhost::CadHost host;
  host.NewDocument();
  ImportOptions options;
  options.sources = {source};
  // Each key is a layer of the drawing and its list holds the roles that layer plays. The second
  // argument is the file name given for the mapping.
  options.mapping = ParseMapping(R"toml(
[layers]
PARSEL_SINIR = ["PARSEL_ALAN", "KROKI_LAYER"]
ADA_SINIR = ["ADA_ALAN"]
PNO = ["PARSELNO", "YaziBoyu=2"]
ADA_NO = ["ADANO"]
BINA = ["YAPI_TESCILLI_ALAN"]
)toml",
                                 "harita.toml");
  const ImportReport report = ImportSources(host, options);
  // The drawing takes no zone from its data, which the report shows as 0.
  EXPECT_EQ(report.epsg, 0);
  std::set<std::string> parcels;
  for (const auto& [name, area] : DrawnAreas(host, "PARSEL_SINIR")) parcels.insert(name);
  // The empty name stands for the one parcel outline without a number text. It is still drawn, and
  // it is the single entry in the not-named list checked below.
  EXPECT_EQ(parcels, (std::set<std::string>{"", "101/1", "101/2", "101/3", "102/1", "102/2"}));
  std::set<std::string> blocks;
  for (const auto& [name, area] : DrawnAreas(host, "ADA_SINIR")) blocks.insert(name);
  EXPECT_EQ(blocks, (std::set<std::string>{"101", "102"}));
  // A building takes the name of its parcel and a letter: the first one in 101/1 becomes 101/1/A.
  EXPECT_EQ(DrawnAreas(host, "BINA").count("101/1/A"), 1u);
  // Two blocks, five parcels and one building.
  EXPECT_EQ(report.named_from_texts, 2 + 5 + 1);
  ASSERT_EQ(report.not_named.size(), 1u) << Reasons(report.not_named);
  // The id must carry both the file name and the entity's handle, so that a user can find the
  // outline in the other program.
  EXPECT_NE(report.not_named[0].id.find("mahalle.dxf"), std::string::npos);
  EXPECT_NE(report.not_named[0].id.find("handle"), std::string::npos);
  EXPECT_NE(report.not_named[0].reason.find("no parcel-number text inside"), std::string::npos);
  // The drawing brings its own block outlines, so none may be made from the parcels.
  EXPECT_EQ(report.blocks_dissolved, 0);
}

TEST(ImportSources, ALayerFieldNamesTheLayersAndTheMappingTheirRoles) {
  TempDir dir;
  const std::string source = dir.File("kadastro.geojson");
  // Parcel 7 of block 141 and a building in it, in one GIS layer told
  // apart by the field "katman"; the block outline is dissolved.
  std::ofstream(source) << R"json({"type": "FeatureCollection", "features": [
{"type": "Feature", "properties": {"katman": "PARSEL", "adano": 141, "parselno": 7},
 "geometry": {"type": "Polygon", "coordinates": [[[32.85, 39.92], [32.8502, 39.92], [32.8502, 39.9202],
   [32.85, 39.9202], [32.85, 39.92]]]}},
{"type": "Feature", "properties": {"katman": "BINA"},
 "geometry": {"type": "Polygon", "coordinates": [[[32.85005, 39.92005], [32.85010, 39.92005],
   [32.85010, 39.92010], [32.85005, 39.92010], [32.85005, 39.92005]]]}}]})json";
  cadhost::CadHost host;
  host.NewDocument();
  ImportOptions options;
  options.sources = {source};
  // With layer_field set, the value of that field decides a feature's layer, and the layer table
  // then gives its roles. The attribute table names the fields holding the block and parcel
  // numbers: 141 and 7 make 141/7.
  options.mapping = ParseMapping(R"toml(
layer_field = "katman"
[layers]
PARSEL = ["PARSEL_ALAN", "KROKI_LAYER"]
BINA = ["YAPI_TESCILLI_ALAN", "KROKI_LAYER"]
[attributes]
block = "adano"
parcel = "parselno"
)toml",
                                 "harita.toml");
  const ImportReport report = ImportSources(host, options);
  EXPECT_EQ(DrawnAreas(host, "PARSEL").count("141/7"), 1u);
  EXPECT_EQ(DrawnAreas(host, "BINA").count("141/7/A"), 1u);
  // A block with a single parcel is dissolved too, and takes the block number as its name.
  EXPECT_EQ(DrawnAreas(host, "ADA").count("141"), 1u);
  EXPECT_EQ(report.named_from_attributes, 1);
  EXPECT_EQ(report.named_from_texts, 1);  // the building, from the parcel it lies in
  // Both values of the layer field appear in the mapping, so no role had to be guessed.
  EXPECT_TRUE(report.guessed_layers.empty());
}

TEST(ImportSources, TakesTheRolesTheProjectDatabaseKnowsForUnmappedLayers) {
  TempDir dir;
  const std::string source = dir.File("mahalle.dxf");
  Oracle("dxf " + testing::ShellQuote(source));
  cadhost::CadHost host;
  host.NewDocument();
  ImportOptions options;
  options.sources = {source};
  // These settings stand in for a mapping file: the options carry none, and the same drawing must
  // still be named. The second member is the text height, left empty for the outline layers.
  options.known_roles["PARSEL_SINIR"] = RoleSettings{{"PARSEL_ALAN"}, std::nullopt};
  options.known_roles["ADA_SINIR"] = RoleSettings{{"ADA_ALAN"}, std::nullopt};
  options.known_roles["PNO"] = RoleSettings{{"PARSELNO"}, 2.0};
  options.known_roles["ADA_NO"] = RoleSettings{{"ADANO"}, 3.0};
  const ImportReport report = ImportSources(host, options);
  EXPECT_EQ(DrawnAreas(host, "PARSEL_SINIR").count("102/2"), 1u);
  EXPECT_EQ(report.layer_roles.at("PNO").height, 2.0);
  // The database knows no BINA: its role is guessed from the name.
  EXPECT_EQ(report.guessed_layers, std::vector<std::string>{"BINA"});
  EXPECT_TRUE(report.layer_roles.at("BINA").Has("YAPI_TESCILLI_ALAN"));
  EXPECT_EQ(DrawnAreas(host, "BINA").count("101/1/A"), 1u);
}

// Owners with the letters the code pages disagree on: Turkish ones, and
// quotes that CP1252 has and ISO-8859-1 has not.
const std::vector<std::string> kOwners = {"HAZİNE", "ÇAĞLAYAN",      "IŞIK",
                                          "ÖZGÜR",  "güneş ağaoğlu", "Mehmet “Kara” Öztürk"};

// A drawing of another program: its version and the code page it declares.
struct DxfTextCase {
  const char* name;
  const char* version;    // as ezdxf names it
  const char* code_page;  // $DWGCODEPAGE
  const char* read_as;    // the encoding the report names
};

void PrintTo(const DxfTextCase& c, std::ostream* os) { *os << c.name; }

// Each case writes the same owner names under another drawing version and declared code page.
class ImportDxfText : public ::testing::TestWithParam<DxfTextCase> {};

TEST_P(ImportDxfText, OwnersAndLayerNamesKeepTheirLetters) {
  // CP1252 has no İ, for example, so in the R2000 case it is stored as the escape \U+0130 and must
  // be turned back into the letter.
  const DxfTextCase& c = GetParam();
  TempDir dir;
  const std::string source = dir.File("malikler.dxf");
  // Version and code page are plain words and go in unquoted; the owners hold spaces and letters
  // beyond ASCII, so each is quoted.
  std::string arguments = "owners " + testing::ShellQuote(source) + " " + c.version + " " + c.code_page;
  for (const std::string& owner : kOwners) arguments += " " + testing::ShellQuote(owner);
  Oracle(arguments);
  cadhost::CadHost host;
  host.NewDocument();
  ImportOptions options;
  options.sources = {source};
  options.mapping = ParseMapping(R"toml(
[layers]
PARSEL_SINIR = ["PARSEL_ALAN", "KROKI_LAYER"]
ADA_SINIR = ["ADA_ALAN"]
PNO = ["PARSELNO"]
ADA_NO = ["ADANO"]
MALIK = ["MALIK"]
)toml",
                                 "harita.toml");
  const ImportReport report = ImportSources(host, options);

  // A multiset, so that a text drawn twice fails the comparison just like a lost one, whatever the
  // drawing order.
  std::multiset<std::string> owners;
  host.Active().ForEach([&](int, const host::HostObject& o) {
    if (o.LayerIndex() == host.Layers().IndexOf("MALIK")) owners.insert(o.TextValue());
  });
  EXPECT_EQ(owners, std::multiset<std::string>(kOwners.begin(), kOwners.end()));
  // Layer names pass through the same decoding as texts; the oracle's drawing has this one with
  // Turkish letters.
  EXPECT_GE(host.Layers().IndexOf("ŞERİT"), 0);
  // The opening bracket closes off the encoding name, so a longer name starting the same way does
  // not match. What follows the bracket is left open, as only the start of the line is compared.
  const std::string note = std::string("malikler.dxf: texts read as ") + c.read_as + " (";
  EXPECT_TRUE(std::any_of(report.notes.begin(), report.notes.end(), [&](const std::string& line) {
    return line.rfind(note, 0) == 0;
  })) << report.Describe();
}

INSTANTIATE_TEST_SUITE_P(Cases, ImportDxfText,
                         ::testing::Values(
                             // R2007 and later are UTF-8, whatever they declare.
                             DxfTextCase{"r2018_declaring_ansi_1252", "R2018", "ANSI_1252", "UTF-8"},
                             DxfTextCase{"r2010_declaring_ansi_1254", "R2010", "ANSI_1254", "UTF-8"},
                             // Older ones are in the code page they declare,
                             // with \U+XXXX for the letters it lacks.
                             DxfTextCase{"r2004_in_ansi_1254", "R2004", "ANSI_1254", "CP1254"},
                             DxfTextCase{"r2000_in_ansi_1252", "R2000", "ANSI_1252", "CP1252"},
                             DxfTextCase{"r2000_in_dos857", "R2000", "DOS857", "CP857"}),
                         [](const ::testing::TestParamInfo<DxfTextCase>& info) {
                           return std::string(info.param.name);
                         });

// Bad input: a clear error before anything is drawn, or a listed skip.
struct BadInputCase {
  const char* name;
  const char* fixture;  // "parcels:<bad features>", "missing", "text", "csv"
  int epsg;             // 0: by the data
  const char* error;    // part of the GisError, or ""
  const char* listed;   // part of a skipped, not-named or repaired line, or ""
};

void PrintTo(const BadInputCase& c, std::ostream* os) { *os << c.name; }

// A case fills either the error or the listed text: the first expects the import to throw, the
// second expects it to finish and report the feature.
class ImportBadInput : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(ImportBadInput, GivesAClearMessageOrAListedSkip) {
  const BadInputCase& c = GetParam();
  TempDir dir;
  std::string source = dir.File("parsel.geojson");
  const std::string fixture = c.fixture;
  // The prefix "parcels:" is 8 characters long and what follows it goes to the oracle as its last
  // argument. With nothing after it the file holds ordinary parcels. "missing" matches no branch,
  // so the path is never created.
  if (fixture.rfind("parcels:", 0) == 0) {
    Oracle("parcels " + testing::ShellQuote(source) + " 32.85 39.92 " + fixture.substr(8));
  } else if (fixture == "text") {
    source = dir.File("notlar.txt");
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the import opens it.
    std::ofstream(source) << "bu bir harita degil\n";
  } else if (fixture == "csv") {
    source = dir.File("malikler.csv");
    std::ofstream(source) << "ada,parsel,malik\n101,1,Ali\n";
  }
  cadhost::CadHost host;
  host.NewDocument();
  ImportOptions options;
  options.sources = {source};
  // Forces a zone instead of the one the data asks for. The parcels lie at 32.85°, which belongs
  // to the zone centred on 33°, so 5253, centred on 27°, puts them outside.
  if (c.epsg != 0) options.epsg = c.epsg;
  if (*c.error) {
    try {
      ImportSources(host, options);
      // Reached only when the import returns normally. An exception of another type is not caught
      // here and fails the test as well.
      FAIL() << "no error";
    } catch (const GisError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
    // A refused source must leave the document empty, not half drawn.
    EXPECT_EQ(host.Active().ObjectCount(), 0);
    return;
  }
  const ImportReport report = ImportSources(host, options);
  // The three lists are joined into one text, so a case needs to name only a fragment and not the
  // list it appears in. Repaired features come as bare ids, so the word is added to give something
  // to search for.
  std::string lines = Reasons(report.skipped) + Reasons(report.not_named);
  for (const std::string& id : report.repaired) lines += id + ": repaired\n";
  EXPECT_NE(lines.find(c.listed), std::string::npos) << lines;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportBadInput,
    ::testing::Values(
        BadInputCase{"missing_file", "missing", 0, "parsel.geojson: no such file", ""},
        BadInputCase{"unknown_format", "text", 0, "not a vector format GDAL reads", ""},
        BadInputCase{"layer_without_geometry", "csv", 0, "", "malikler.csv:malikler: the layer has no geometry"},
        BadInputCase{"feature_without_geometry", "parcels:nogeometry", 0, "", "#6: no geometry"},
        BadInputCase{"self_intersecting_polygon", "parcels:bowtie", 0, "", "#6: an invalid polygon"},
        BadInputCase{"polygon_repaired_to_one_area", "parcels:spike", 0, "", "#6: repaired"},
        BadInputCase{"parcel_number_not_a_number", "parcels:nonnumeric", 0, "", "parcel value \"üç\" is not a number"},
        BadInputCase{"coordinates_outside_the_zone", "parcels:", 5253, "", "coordinates outside the zone EPSG:5253"}),
    [](const ::testing::TestParamInfo<BadInputCase>& info) { return std::string(info.param.name); });

// A GeoPackage whose view recurses is refused before anything is read: a
// recursion without a limit grows until the memory runs out. The views
// here stop after three rounds, so that a reader that takes them ends.
// Views that do not recurse are read as layers.
TEST(ImportSources, RefusesAGeoPackageWithARecursiveViewBeforeReadingIt) {
  // The refused queries vary what a plain search for a keyword would miss: lower case, a
  // self-reference in another letter case, a name quoted in two styles, and recursion in the
  // second expression only. The accepted ones hold the word RECURSIVE without recursion, or a
  // recursive-looking query inside a string and a comment. Joining on n.i = 1 picks one round, so
  // the parcels would not be multiplied.
  const struct {
    const char* name;
    const char* query;  // of the view parsel_gorunum, over the layer parsel
    bool refused;
  } cases[] = {
      {"with_recursive",
       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3) "
       "SELECT p.fid AS fid, p.geom AS geom, p.ada AS ada FROM parsel p JOIN n ON n.i = 1",
       true},
      {"recursive_without_the_word",
       "with n(i) as (select 1 union all select i + 1 from N where i < 3) "
       "SELECT p.fid AS fid, p.geom AS geom, p.ada AS ada FROM parsel p JOIN n ON n.i = 1",
       true},
      {"recursion_in_a_subquery_with_a_quoted_name",
       "SELECT p.fid AS fid, p.geom AS geom, p.ada AS ada FROM parsel p WHERE p.fid IN "
       "(WITH \"sıra\"(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM [sıra] WHERE i < 3) SELECT i FROM \"sıra\")",
       true},
      {"second_expression_recursive",
       "WITH bir AS (SELECT 1 AS i), n(i) AS MATERIALIZED (SELECT i FROM bir UNION ALL "
       "SELECT i + 1 FROM n WHERE i < 3) "
       "SELECT p.fid AS fid, p.geom AS geom, p.ada AS ada FROM parsel p JOIN n ON n.i = 1",
       true},
      {"plain_view", "SELECT p.fid AS fid, p.geom AS geom, p.ada AS ada FROM parsel p", false},
      {"the_word_recursive_without_recursion",
       "WITH RECURSIVE t AS (SELECT * FROM parsel) SELECT p.fid AS fid, p.geom AS geom, p.ada AS ada FROM t p", false},
      {"recursion_only_in_a_text_and_a_comment",
       "SELECT p.fid AS fid, p.geom AS geom, p.ada AS ada, "
       "'WITH n AS (SELECT 1 FROM n)' AS note FROM parsel p -- WITH n AS (SELECT 1 FROM n)\n",
       false},
  };
  for (const auto& c : cases) {
    // Adds the case name to each failure inside the loop, since all cases share one test.
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string source = dir.File("parsel.gpkg");
    // The query holds spaces, quotes and brackets, so it has to reach the script as one quoted
    // argument.
    Oracle("viewgpkg " + testing::ShellQuote(source) + " " + testing::ShellQuote(c.query));
    cadhost::CadHost host;
    host.NewDocument();
    ImportOptions options;
    options.sources = {source};
    if (c.refused) {
      try {
        ImportSources(host, options);
        // Records the failure without leaving the test, so the remaining queries are still tried.
        ADD_FAILURE() << "no error";
      } catch (const GisError& e) {
        // The message has to give the full path and the name of the view, so the user knows what
        // to remove.
        EXPECT_NE(std::string(e.what()).find(source + ": the view \"parsel_gorunum\" is recursive"), std::string::npos)
            << e.what();
      }
      EXPECT_EQ(host.Active().ObjectCount(), 0);
      continue;
    }
    ImportSources(host, options);
    // The six parcels of the view, on a layer of its name.
    const int view_layer = host.Layers().IndexOf("parsel_gorunum");
    // Only polylines on the layer of the view count, because the table parsel is in the same file
    // and may be drawn on its own layer.
    int areas = 0;
    host.Active().ForEach([&](int, const host::HostObject& o) {
      if (o.LayerIndex() == view_layer && o.TypeCode() == host::kTypePolyline) ++areas;
    });
    EXPECT_EQ(areas, 6);
  }
}

// Writes a drawing with ezdxf (Debian's python3) from the Python lines
// given, which add to `msp`.
void WriteDxf(const std::string& path, const std::string& lines) {
  // The given lines go straight in front of the save call, so they must end with a line break and
  // start without indentation. The quotes put around the path for the shell also serve as the
  // quotes of the Python string.
  const std::string script = "import ezdxf\ndoc = ezdxf.new('R2000')\nmsp = doc.modelspace()\n" + lines +
                             "doc.saveas(" + testing::ShellQuote(path) + ")\n";
  // Standard error is joined to the output, so a Python traceback appears in the failure message.
  const testing::CommandResult result = testing::Run("/usr/bin/python3 -c " + testing::ShellQuote(script) + " 2>&1");
  // A fatal assertion leaves only this helper, and the calling test still goes on to its import.
  ASSERT_EQ(result.exit_code, 0) << result.output;
}

// A point-number text beside a point, east and north of it in metres.
struct NearText {
  const char* layer;
  double east;
  double north;
  const char* text;
};

struct PointTextCase {
  const char* name;
  std::vector<NearText> texts;
  const char* mapping;      // the mapping file, "" for none
  const char* named;        // the point's name after the import; "" when unnamed
  const char* listed_with;  // what the list of unnamed features says, when unnamed
};

void PrintTo(const PointTextCase& c, std::ostream* os) { *os << c.name; }

// Each case draws one unnamed point with texts around it and states the resulting name, or the
// reason listed when there is none.
class ImportPointNames : public ::testing::TestWithParam<PointTextCase> {};

TEST_P(ImportPointNames, ComeFromTheOneNumberTextNearThePoint) {
  TempDir dir;
  const std::string source = dir.File("noktalar.dxf");
  // The point of another program's drawing, with no name of its own.
  std::string lines = "msp.add_point((487010.0, 4420020.0), dxfattribs={'layer': 'NOKTA'})\n";
  // The offsets are added to the position of the point, so a text at 0.4 east and 0.3 north stands
  // 0.5 m away.
  for (const NearText& text : GetParam().texts) {
    lines += "msp.add_text('" + std::string(text.text) + "', height=0.5, dxfattribs={'layer': '" + text.layer +
             "', 'insert': (" + std::to_string(487010.0 + text.east) + ", " + std::to_string(4420020.0 + text.north) +
             ")})\n";
  }
  WriteDxf(source, lines);
  cadhost::CadHost host;
  host.NewDocument();
  ImportOptions options;
  options.sources = {source};
  // Without a mapping text the options keep their defaults: a distance of 1 m, and texts on the
  // layer of the point itself.
  if (*GetParam().mapping) options.mapping = ParseMapping(GetParam().mapping, "harita.toml");
  const ImportReport report = ImportSources(host, options);
  std::vector<std::string> points;
  host.Active().ForEach([&](int, const host::HostObject& o) {
    if (o.TypeCode() == host::kTypePoint) points.push_back(o.Name());
  });
  // Must stop the test when it fails, as the next line reads the first element.
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0], GetParam().named);
  // An empty expected name turns the check round: the point must then be the only entry in the
  // not-named list, with the file and the reason.
  if (*GetParam().named) {
    EXPECT_TRUE(report.not_named.empty()) << Reasons(report.not_named);
  } else {
    ASSERT_EQ(report.not_named.size(), 1u) << Reasons(report.not_named);
    EXPECT_NE(report.not_named[0].id.find("noktalar.dxf"), std::string::npos) << report.not_named[0].id;
    EXPECT_NE(report.not_named[0].reason.find(GetParam().listed_with), std::string::npos) << report.not_named[0].reason;
  }
}

// The distances decide the cases. 0.4 and 0.3 give 0.5 m, inside the default 1 m but outside a
// limit of 0.25 m; 1.0 and 0.2 give 1.02 m, just too far. Two texts at 0.5 and 0.54 m leave the
// point unnamed although one is nearer, while a second text at 1.5 m is beyond the limit and does
// not disturb the first.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportPointNames,
    ::testing::Values(PointTextCase{"one_text_on_the_point_layer", {{"NOKTA", 0.4, 0.3, "1047"}}, "", "1047", ""},
                      PointTextCase{"two_texts_near_are_not_guessed_between",
                                    {{"NOKTA", 0.4, 0.3, "1047"}, {"NOKTA", -0.5, 0.2, "1048"}},
                                    "",
                                    "",
                                    "point: 2 point-number texts within 1 m"},
                      PointTextCase{"one_text_just_beyond_a_metre",
                                    {{"NOKTA", 1.0, 0.2, "1047"}},
                                    "",
                                    "",
                                    "point: no point-number text within 1 m"},
                      PointTextCase{"a_farther_text_beside_the_near_one_does_not_count",
                                    {{"NOKTA", 0.4, 0.3, "1047"}, {"NOKTA", 1.5, 0.0, "1048"}},
                                    "",
                                    "1047",
                                    ""},
                      PointTextCase{"the_mapping_widens_the_distance",
                                    {{"NOKTA", 1.4, 0.0, "1047"}},
                                    "[points]\ntext_distance = 1.5\n",
                                    "1047",
                                    ""},
                      PointTextCase{"the_mapping_narrows_the_distance",
                                    {{"NOKTA", 0.4, 0.3, "1047"}},
                                    "[points]\ntext_distance = 0.25\n",
                                    "",
                                    "point: no point-number text within 0.25 m"},
                      PointTextCase{"a_text_on_the_layer_the_mapping_names",
                                    {{"NOKTA_NO", 0.4, 0.3, "1047"}},
                                    "[points]\ntext_layer = \"NOKTA_NO\"\n",
                                    "1047",
                                    ""},
                      PointTextCase{"a_text_on_another_layer_is_no_point_number",
                                    {{"YOL", 0.4, 0.3, "1047"}},
                                    "",
                                    "",
                                    "point: no point-number text within 1 m"}),
    [](const ::testing::TestParamInfo<PointTextCase>& info) { return std::string(info.param.name); });

// A point block of another program: its point and the attribute holding
// the number come as a point and a text beside it on the block's layer.
TEST(ImportSources, NamesThePointOfAPointBlockFromItsNumberAttribute) {
  TempDir dir;
  const std::string source = dir.File("blok.dxf");
  // The attribute stands 0.3 m east and north of the point, about 0.42 m away, so the default
  // distance of 1 m reaches it without a mapping.
  WriteDxf(source, R"py(
block = doc.blocks.new('NOKTA_BLOK')
block.add_point((0, 0))
block.add_attdef('NO', (0.3, 0.3), dxfattribs={'height': 0.5, 'layer': 'NOKTA'})
ref = msp.add_blockref('NOKTA_BLOK', (487010.0, 4420020.0), dxfattribs={'layer': 'NOKTA'})
ref.add_auto_attribs({'NO': '1047'})
)py");
  cadhost::CadHost host;
  host.NewDocument();
  ImportOptions options;
  options.sources = {source};
  const ImportReport report = ImportSources(host, options);
  std::vector<std::string> points;
  host.Active().ForEach([&](int, const host::HostObject& o) {
    if (o.TypeCode() == host::kTypePoint) points.push_back(o.Name());
  });
  // Comparing the whole list also proves that the block gave exactly one point.
  EXPECT_EQ(points, std::vector<std::string>{"1047"});
  EXPECT_TRUE(report.not_named.empty()) << Reasons(report.not_named);
}

TEST(ImportSources, NamesABuildingAcrossAParcelEdgeAfterTheParcelHoldingMostOfIt) {
  TempDir dir;
  const std::string source = dir.File("bina.dxf");
  // Block 141: parcel 7 is a strip 4 m wide reaching into the building
  // from the north, parcel 8 is all around it. The building's centre
  // stands in parcel 7, but 72 of its 100 m² stand in parcel 8.
  WriteDxf(source, R"py(
e, n = 487000.0, 4420000.0
def ring(layer, points):
    msp.add_lwpolyline([(e + x, n + y) for x, y in points], close=True, dxfattribs={'layer': layer})
def text(layer, x, y, value):
    msp.add_text(value, height=1.0, dxfattribs={'layer': layer, 'insert': (e + x, n + y)})
ring('ADA_SINIR', [(-10, -10), (20, -10), (20, 20), (-10, 20)])
text('ADA_NO', -8, -8, '141')
ring('PARSEL_SINIR', [(3, 3), (7, 3), (7, 20), (3, 20)])
text('PNO', 4.5, 15, '7')
ring('PARSEL_SINIR', [(-10, -10), (20, -10), (20, 20), (7, 20), (7, 3), (3, 3), (3, 20), (-10, 20)])
text('PNO', 15, 15, '8')
ring('BINA', [(0, 0), (10, 0), (10, 10), (0, 10)])
)py");
  cadhost::CadHost host;
  host.NewDocument();
  ImportOptions options;
  options.sources = {source};
  // Every layer has its role given, so the building's name depends on the geometry alone and not
  // on a guessed role.
  options.mapping = ParseMapping(R"toml(
[layers]
PARSEL_SINIR = ["PARSEL_ALAN", "KROKI_LAYER"]
ADA_SINIR = ["ADA_ALAN"]
PNO = ["PARSELNO"]
ADA_NO = ["ADANO"]
BINA = ["YAPI_TESCILLI_ALAN"]
)toml",
                                 "harita.toml");
  const ImportReport report = ImportSources(host, options);
  std::set<std::string> parcels;
  for (const auto& [name, area] : DrawnAreas(host, "PARSEL_SINIR")) parcels.insert(name);
  // Stops here if the parcels themselves are misnamed, since the building's name is built from
  // theirs.
  ASSERT_EQ(parcels, (std::set<std::string>{"141/7", "141/8"}));
  std::set<std::string> buildings;
  for (const auto& [name, area] : DrawnAreas(host, "BINA")) buildings.insert(name);
  // The strip covers x 3 to 7 and y 3 to 10 of the building, 4 · 7 = 28 m², and the other 72 m²
  // belong to parcel 8. Going by the centre at (5, 5) would give 141/7/A instead.
  EXPECT_EQ(buildings, std::set<std::string>{"141/8/A"});
  EXPECT_TRUE(report.not_named.empty()) << Reasons(report.not_named);
}

}  // namespace
}  // namespace kroki::gis
