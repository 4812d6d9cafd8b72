/*
 * Checks how an import learns the meaning of layers and fields, from a TOML mapping text or by
 * guessing from well-known names, and how a grid zone is found from a longitude, a typed code or
 * the text of a .prj file. Three suites run from tables: each row reaches the test body through
 * GetParam(), and its name field ends the test's name, so names must be unique in their table and
 * hold just letters, digits and underscores. The tests share no state.
 */
#include "gis/mapping.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "gis/gis_error.h"
#include "gis/national_grid.h"
#include "gis/role_guess.h"

namespace kroki::gis {
namespace {

TEST(ParseMapping, ReadsLayersFieldAndAttributes) {
  // layer_field has to stand above the first table header, since TOML puts a key that follows a
  // header into that table.
  const ImportMapping mapping = ParseMapping(R"toml(
layer_field = "katman"
[layers]
PARSEL_SINIR = ["PARSEL_ALAN", "KROKI_LAYER"]
PNO = ["parselno", "YaziBoyu=2"]
[attributes]
block = "ada"
parcel = "parsel"
owner = "malik"
land_use = "nitelik"
old_parcel = "eski_parsel"
)toml",
                                             "harita.toml");
  EXPECT_EQ(mapping.layer_field, "katman");
  ASSERT_EQ(mapping.layers.size(), 2u);
  EXPECT_EQ(mapping.layers.at("PARSEL_SINIR").flags, (std::vector<std::string>{"PARSEL_ALAN", "KROKI_LAYER"}));
  // Flags take the schema's spelling, whatever case the file uses.
  EXPECT_EQ(mapping.layers.at("PNO").flags, (std::vector<std::string>{"PARSELNO"}));
  // The entry "YaziBoyu=2" becomes the height and is not kept as a flag, so the flags above hold
  // PARSELNO alone.
  EXPECT_EQ(mapping.layers.at("PNO").height, 2.0);
  EXPECT_EQ(mapping.attributes.block, "ada");
  EXPECT_EQ(mapping.attributes.parcel, "parsel");
  EXPECT_EQ(mapping.attributes.owner, "malik");
  EXPECT_EQ(mapping.attributes.land_use, "nitelik");
  EXPECT_EQ(mapping.attributes.old_parcel, "eski_parsel");
}

TEST(ParseMapping, ReadsWherePointNumbersStandWithOneMetreByDefault) {
  EXPECT_EQ(ParseMapping("[attributes]\nblock = \"ada\"\n", "harita.toml").point_texts.distance, 1.0);
  const ImportMapping mapping =
      ParseMapping("[points]\ntext_layer = \"NOKTA_NO\"\ntext_distance = 2.5\n", "harita.toml");
  EXPECT_EQ(mapping.point_texts.layer, "NOKTA_NO");
  EXPECT_EQ(mapping.point_texts.distance, 2.5);
  // TOML keeps integers and floats apart, so a whole number needs its own check beside 2.5.
  EXPECT_EQ(ParseMapping("[points]\ntext_distance = 2\n", "harita.toml").point_texts.distance, 2.0);
}

struct BadMappingCase {
  const char* name;
  const char* text;
  const char* message;  // part of the error
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace;
// without it a failure prints the row as raw bytes.
void PrintTo(const BadMappingCase& c, std::ostream* os) { *os << c.name; }

class ParseMappingRefuses : public ::testing::TestWithParam<BadMappingCase> {};

TEST_P(ParseMappingRefuses, WithAMessageNamingTheProblem) {
  try {
    ParseMapping(GetParam().text, "harita.toml");
    // FAIL() returns from the test and throws nothing, so the handler below does not see it. An
    // exception of another type passes the handler and fails the test too.
    FAIL() << "no error";
  } catch (const GisError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseMappingRefuses,
    ::testing::Values(
        BadMappingCase{"not_toml", "[layers\nA = 1\n", "harita.toml (line 1)"},
        BadMappingCase{"unknown_flag", "[layers]\nA = [\"PARSEL\"]\n", "\"PARSEL\" is not a layer role flag"},
        BadMappingCase{"height_not_a_number", "[layers]\nA = [\"PARSELNO\", \"YaziBoyu=iki\"]\n",
                       "YaziBoyu takes a number"},
        BadMappingCase{"height_nan", "[layers]\nA = [\"PARSEL_ALAN\"]\nB = [\"PARSELNO\", \"YaziBoyu=nan\"]\n",
                       "harita.toml: layers.B (line 3): YaziBoyu takes a finite number, not \"nan\""},
        BadMappingCase{"height_infinite", "[layers]\nA = [\"PARSELNO\", \"YaziBoyu=inf\"]\n",
                       "harita.toml: layers.A (line 2): YaziBoyu takes a finite number, not \"inf\""},
        BadMappingCase{"height_negative", "[layers]\nA = [\"PARSELNO\", \"YaziBoyu=-5\"]\n",
                       "harita.toml: layers.A (line 2): YaziBoyu takes a text height above 0, not \"-5\""},
        BadMappingCase{"height_zero", "[layers]\nA = [\"PARSELNO\", \"YaziBoyu=0\"]\n",
                       "harita.toml: layers.A (line 2): YaziBoyu takes a text height above 0, not \"0\""},
        BadMappingCase{"flags_not_a_list", "[layers]\nA = \"PARSEL_ALAN\"\n", "expected a list of role flags"},
        BadMappingCase{"unknown_attribute", "[attributes]\narea = \"alan\"\n", "attributes.area: unknown attribute"},
        BadMappingCase{"field_not_a_text", "[attributes]\nblock = 3\n", "expected a text in quotes"},
        BadMappingCase{"unknown_key", "[katmanlar]\n", "katmanlar: unknown key"},
        BadMappingCase{"point_text_distance_negative", "[points]\ntext_distance = -1\n",
                       "harita.toml: points.text_distance (line 2): expected a distance in metres above 0"},
        BadMappingCase{"point_text_distance_a_text", "[points]\ntext_distance = \"bir\"\n",
                       "points.text_distance (line 2): expected a distance in metres above 0"},
        BadMappingCase{"unknown_point_setting", "[points]\nlayer = \"NO\"\n",
                       "points.layer (line 2): unknown setting (text_layer or text_distance)"}),
    [](const ::testing::TestParamInfo<BadMappingCase>& info) { return std::string(info.param.name); });

TEST(GuessRoles, KnowsTheCommonLayerNamesWithoutRegardToCase) {
  EXPECT_EQ(GuessRoles("parsel")->flags, (std::vector<std::string>{"PARSEL_ALAN", "KROKI_LAYER"}));
  EXPECT_EQ(GuessRoles("ADA")->flags, (std::vector<std::string>{"ADA_ALAN", "KROKI_LAYER"}));
  EXPECT_EQ(GuessRoles("PNO")->height, 2.5);
  EXPECT_FALSE(GuessRoles("ELEKTRIK_HATTI").has_value());
}

// Owners, land uses and old numbers are written onto the sketch by the
// labels under each parcel number: their drawn texts must not be sketch
// texts too, or every parcel shows them twice.
TEST(GuessRoles, TextsTheLabelsWriteAreNotSketchTexts) {
  for (const char* layer : {"MALIK", "NITELIK", "ESKI_PARSELNO"}) {
    // Stops the test before the -> below, which is undefined on an empty optional.
    ASSERT_TRUE(GuessRoles(layer).has_value()) << layer;
    EXPECT_FALSE(GuessRoles(layer)->Has("KROKI_LAYER")) << layer;
  }
}

TEST(GuessField, TakesAWellKnownFieldName) {
  const std::vector<std::string> fields = {"fid", "ADA_NO", "Parsel", "Malik"};
  // The answer keeps the spelling of the list, not that of the attribute asked for.
  EXPECT_EQ(GuessField("block", fields), "ADA_NO");
  EXPECT_EQ(GuessField("parcel", fields), "Parsel");
  EXPECT_EQ(GuessField("owner", fields), "Malik");
  EXPECT_EQ(GuessField("land_use", fields), "");
}

struct ZoneCase {
  const char* name;
  double longitude;
  int epsg;
};

void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.name; }

class ZoneEpsg : public ::testing::TestWithParam<ZoneCase> {};

// Central meridians lie 3 degrees apart from 27 to 45, with codes from 5253 to 5259. For 32.85 the
// nearest is 33, and 5253 + (33 - 27) / 3 is 5255. 28.5 lies midway between 27 and 30 and goes to
// 30.
TEST_P(ZoneEpsg, IsTheZoneOfTheNearestCentralMeridian) {
  EXPECT_EQ(ZoneEpsgForLongitude(GetParam().longitude), GetParam().epsg);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoneEpsg,
                         ::testing::Values(ZoneCase{"western_edge", 25.6, 5253},
                                           ZoneCase{"just_west_of_28_5", 28.499, 5253},
                                           ZoneCase{"on_the_border_goes_east", 28.5, 5254},
                                           ZoneCase{"ankara", 32.85, 5255}, ZoneCase{"van", 43.4, 5258},
                                           ZoneCase{"eastern_edge", 46.4, 5259}),
                         [](const ::testing::TestParamInfo<ZoneCase>& info) { return std::string(info.param.name); });

// The nearest multiple of 3 is 12 for 13.4 and 48 for 47.0, both off the grid, and neither
// longitude may be pulled to the closest zone there is.
TEST(ZoneEpsg, RefusesLongitudesOutsideTheCountry) {
  EXPECT_THROW(ZoneEpsgForLongitude(13.4), GisError);
  EXPECT_THROW(ZoneEpsgForLongitude(47.0), GisError);
}

TEST(ParseNationalGridCrs, TakesOnlyTheZonesOfTheGrid) {
  EXPECT_EQ(ParseNationalGridCrs("EPSG:5254"), 5254);
  EXPECT_EQ(ParseNationalGridCrs("epsg:5259"), 5259);
  EXPECT_EQ(ParseNationalGridCrs("5253"), 5253);
  // 4326 is a real EPSG code but no zone of the grid, so being a number is not enough.
  EXPECT_THROW(ParseNationalGridCrs("EPSG:4326"), GisError);
  EXPECT_THROW(ParseNationalGridCrs("TM30"), GisError);
}

struct PrjCase {
  const char* name;
  const char* wkt;
  // Empty when the text names no zone of the grid.
  std::optional<int> epsg;
};

class ZoneOfPrj : public ::testing::TestWithParam<PrjCase> {};

TEST_P(ZoneOfPrj, IsTheProjectedSystemsOwnZone) { EXPECT_EQ(NationalGridEpsgOfPrj(GetParam().wkt), GetParam().epsg); }

// The first row holds five codes, and only 5255 belongs to the PROJCS itself; the other four sit
// in nested parts and must be passed over. Without a code the zone comes from the name: TM30 gives
// 5254, while TM31 gives nothing, as 31 is no central meridian of the grid. Text that is not WKT
// gives an empty result, not an exception.
INSTANTIATE_TEST_SUITE_P(
    Files, ZoneOfPrj,
    ::testing::Values(
        PrjCase{"wkt1_with_authorities",
                R"(PROJCS["TUREF / TM33",GEOGCS["TUREF",DATUM["Turkish_National_Reference_Frame",)"
                R"(SPHEROID["GRS 1980",6378137,298.257222101,AUTHORITY["EPSG","7019"]],AUTHORITY["EPSG","1057"]],)"
                R"(AUTHORITY["EPSG","5252"]],PROJECTION["Transverse_Mercator"],)"
                R"(PARAMETER["central_meridian",33],UNIT["metre",1,AUTHORITY["EPSG","9001"]],AUTHORITY["EPSG","5255"]])",
                5255},
        PrjCase{"esri_name_without_authority",
                R"(PROJCS["TUREF_TM30",GEOGCS["GCS_TUREF",DATUM["D_Turkish_National_Reference_Frame",)"
                R"(SPHEROID["GRS_1980",6378137.0,298.257222101]]],PROJECTION["Transverse_Mercator"]])",
                5254},
        PrjCase{"itrf96_name_in_lower_case", R"(projcs["itrf96 / tm 42"])", 5258},
        PrjCase{"wkt2_id", R"(PROJCRS["TUREF / TM27",BASEGEOGCRS["TUREF"],ID["EPSG",5253]])", 5253},
        PrjCase{"geographic_wgs84",
                R"(GEOGCS["WGS 84",DATUM["WGS_1984",SPHEROID["WGS 84",6378137,298.257223563]],AUTHORITY["EPSG","4326"]])",
                std::nullopt},
        PrjCase{"utm_zone_35n", R"(PROJCS["WGS 84 / UTM zone 35N",AUTHORITY["EPSG","32635"]])", std::nullopt},
        PrjCase{"tm_meridian_off_the_grid", R"(PROJCS["TUREF_TM31"])", std::nullopt},
        PrjCase{"not_wkt", "binary \x01 garbage", std::nullopt}),
    [](const ::testing::TestParamInfo<PrjCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kroki::gis
