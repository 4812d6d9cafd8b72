/*
 * Draws sample cadastral maps into a CadHost with GenerateSample and compares the drawing with the
 * SampleReport that comes back. The report's roles map a role such as "parcel" to a layer name,
 * and the helpers scan that layer, so the counts come from the drawing itself. Tests call
 * NewDocument on a host before they generate into it. Other tests check that a seed repeats its
 * drawing, that positions and names look as expected, and that invalid options are refused. The
 * geometry test writes the areas and points as WKT and leaves the judgement to a Python script.
 */
#include "sample/generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cadhost/cad_host.h"
#include "host/object.h"
#include "test_support.h"

namespace kroki::sample {
namespace {

using host::HostObject;

// Scans without a filter and keeps the objects in scan order. The comparisons of two drawings
// depend on that order.
std::vector<HostObject> AllObjects(host::HostApp& app) {
  std::vector<HostObject> objects;
  HostObject object;
  host::HostScan scan = app.BeginScan(std::nullopt, {}, {});
  while (scan.NextObject(object)) objects.push_back(object);
  return objects;
}

std::vector<HostObject> ObjectsOnLayer(host::HostApp& app, const std::string& layer_name) {
  int layer = app.Layers().IndexOf(layer_name);
  // A missing layer is recorded as a failure that names it; the scan below still runs, so the
  // caller gets a result either way.
  EXPECT_GE(layer, 0) << layer_name;
  std::vector<HostObject> objects;
  HostObject object;
  host::HostScan scan = app.BeginScan(std::nullopt, {layer}, {});
  while (scan.NextObject(object)) objects.push_back(object);
  return objects;
}

// Adds up the objects on the layers of all given roles. A role that the report lacks makes at()
// throw, so a misspelt role fails the test instead of counting as zero.
int CountOnRoles(host::HostApp& app, const SampleReport& report, const std::vector<std::string>& roles) {
  int count = 0;
  for (const std::string& role : roles) count += static_cast<int>(ObjectsOnLayer(app, report.roles.at(role)).size());
  return count;
}

// WKT with x = easting, y = northing, every coordinate written so that it
// reads back to the same double.
std::string Number(double value) {
  // to_chars without a precision writes the shortest text that reads back exactly, at most 24
  // characters for a double. It adds no terminating zero, so the string is built from the two
  // pointers.
  char text[32];
  auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// The host keeps the northing in X and the easting in Y, so Y is written first: X 4500000.5 and Y
// 500000.25 become "500000.25 4500000.5". WKT wants a closed ring, which is why the first vertex
// is repeated at the end. The ring must have at least one vertex.
std::string Coordinates(const host::HostPolyline& ring) {
  std::string text = "(";
  for (const host::HostCoord& p : ring.Vertices()) text += Number(p.Y()) + " " + Number(p.X()) + ", ";
  const host::HostCoord& first = ring.Vertex(0);
  return text + Number(first.Y()) + " " + Number(first.X()) + ")";
}

std::string PolygonWkt(const HostObject& area) {
  const host::HostComplexPoly& geometry = area.ComplexPolygon();
  // A WKT POLYGON has a single outer ring, followed by its holes. An area with several outer rings
  // is reported here, and only its first would be written.
  EXPECT_EQ(geometry.OuterRings().size(), 1u) << area.Name();
  std::string text = "POLYGON (" + Coordinates(geometry.OuterRings().front());
  for (const host::HostPolyline& hole : geometry.Holes()) text += ", " + Coordinates(hole);
  return text + ")";
}

std::string PointWkt(const host::HostCoord& p) { return "POINT (" + Number(p.Y()) + " " + Number(p.X()) + ")"; }

struct SizeCase {
  std::string size;
  int parcels;
};

// CTest lists and failures name the case, not its bytes.
void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.size; }

class SampleSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SampleSizeTest, DrawsAboutTheRequestedParcels) {
  testing::TempDir temp;
  cadhost::CadHost host;
  host.NewDocument();
  SampleOptions options = OptionsForSize(GetParam().size);
  EXPECT_EQ(options.parcels, GetParam().parcels);
  // The steady clock is not moved by changes to the system time, and only the generation itself is
  // measured.
  auto start = std::chrono::steady_clock::now();
  SampleReport report = GenerateSample(host, options);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << GetParam().size << ": " << report.parcels << " parcels, " << report.objects << " objects in " << seconds
            << " s\n";
  EXPECT_GE(report.parcels, GetParam().parcels);
  // The generator may draw somewhat more than was asked for, but not fewer: size S passes with 400
  // to 440 parcels.
  EXPECT_LE(report.parcels, GetParam().parcels + 40);
  EXPECT_EQ(static_cast<int>(ObjectsOnLayer(host, report.roles.at("parcel")).size()), report.parcels);
  EXPECT_EQ(static_cast<int>(host.Active().ObjectCount()), report.objects);
  // The same bound holds for all three sizes, so in practice it limits L with its 10,000 parcels.
  EXPECT_LT(seconds, 5.0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SampleSizeTest,
                         ::testing::Values(SizeCase{"S", 400}, SizeCase{"M", 2000}, SizeCase{"L", 10000}),
                         [](const auto& info) { return info.param.size; });

TEST(GenerateSample, SameSeedGivesTheSameDrawing) {
  testing::TempDir temp;
  SampleOptions options;
  options.blocks = 4;
  options.seed = 7;
  cadhost::CadHost first;
  first.NewDocument();
  cadhost::CadHost second;
  second.NewDocument();
  SampleReport first_report = GenerateSample(first, options);
  SampleReport second_report = GenerateSample(second, options);
  EXPECT_EQ(first_report.Describe(), second_report.Describe());
  std::vector<HostObject> objects = AllObjects(first);
  // Two empty drawings would also be equal, so the comparison means something only if there are
  // objects.
  EXPECT_FALSE(objects.empty());
  // EXPECT_TRUE on the comparison keeps a failure short; EXPECT_EQ would print both lists of
  // objects.
  EXPECT_TRUE(objects == AllObjects(second));
}

TEST(GenerateSample, OtherSeedGivesAnotherDrawing) {
  testing::TempDir temp;
  SampleOptions options;
  options.blocks = 4;
  cadhost::CadHost first;
  first.NewDocument();
  GenerateSample(first, options);
  // The first drawing used the default seed, so this test relies on that default being something
  // other than 8.
  options.seed = 8;
  cadhost::CadHost second;
  second.NewDocument();
  GenerateSample(second, options);
  EXPECT_FALSE(AllObjects(first) == AllObjects(second));
}

TEST(GenerateSample, DrawsExactlyTheRequestedBlocks) {
  testing::TempDir temp;
  for (int blocks : {1, 2, 3, 7, 20}) {
    cadhost::CadHost host;
    host.NewDocument();
    SampleOptions options;
    options.blocks = blocks;
    SampleReport report = GenerateSample(host, options);
    // Unlike the number of parcels, the number of blocks has to be met exactly, both in the report
    // and on the layer.
    EXPECT_EQ(report.blocks, blocks);
    EXPECT_EQ(static_cast<int>(ObjectsOnLayer(host, report.roles.at("block")).size()), blocks);
  }
}

TEST(GenerateSample, ReportCountsWhatIsOnEachRoleLayer) {
  testing::TempDir temp;
  cadhost::CadHost host;
  host.NewDocument();
  SampleOptions options;
  options.blocks = 6;
  options.seed = 3;
  SampleReport report = GenerateSample(host, options);
  EXPECT_EQ(CountOnRoles(host, report, {"block"}), report.blocks);
  EXPECT_EQ(CountOnRoles(host, report, {"parcel"}), report.parcels);
  // The report has one total for buildings, while the drawing spreads them over three layers by
  // their state; the texts below are likewise summed over five layers.
  EXPECT_EQ(CountOnRoles(host, report, {"building_registered", "building_unregistered", "building_ruined"}),
            report.buildings);
  EXPECT_EQ(CountOnRoles(host, report, {"point"}), report.points);
  EXPECT_EQ(CountOnRoles(host, report, {"parcel_no", "block_no", "owner", "land_use", "old_parcel_no"}), report.texts);
  EXPECT_EQ(CountOnRoles(host, report, {"road"}), report.roads);
  EXPECT_EQ(CountOnRoles(host, report, {"balustrade"}), report.symbols);
  EXPECT_EQ(CountOnRoles(host, report, {"detail"}), report.lines);
  EXPECT_EQ(CountOnRoles(host, report, {"map_index"}), report.map_sheets);
  EXPECT_EQ(static_cast<int>(AllObjects(host).size()), report.objects);
  // These are the 15 roles named in the counts above. A new role changes this number and needs a
  // count of its own, or the objects on its layer go unchecked.
  EXPECT_EQ(report.roles.size(), 15u);
  // Counts alone could agree on a plain drawing, so the special cases must each occur at least
  // once with these options.
  EXPECT_GE(report.courtyards, 1);
  EXPECT_GE(report.enclaves, 1);
  EXPECT_GE(report.encroaching_buildings, 1);
}

TEST(GenerateSample, DrawsInTheNationalGridWithTurkishNames) {
  testing::TempDir temp;
  cadhost::CadHost host;
  host.NewDocument();
  SampleOptions options;
  options.blocks = 20;
  SampleReport report = GenerateSample(host, options);
  host::HostWorldType extent = host.DrawingExtent();
  // X is the northing and Y the easting; the centre may lie up to 5,000 units from the expected
  // place on either axis.
  EXPECT_NEAR(extent.Centre().X(), 4'500'000.0, 5'000.0);
  EXPECT_NEAR(extent.Centre().Y(), 500'000.0, 5'000.0);

  bool two_owners = false;
  // A colon in the text of an owner is taken as the sign of more than one owner; a single such
  // parcel is enough.
  for (const HostObject& owner : ObjectsOnLayer(host, report.roles.at("owner")))
    two_owners = two_owners || owner.TextValue().find(':') != std::string::npos;
  EXPECT_TRUE(two_owners);
  bool turkish_road = false;
  for (const HostObject& road : ObjectsOnLayer(host, report.roles.at("road")))
    turkish_road = turkish_road || road.Name() == "Atatürk Caddesi";
  EXPECT_TRUE(turkish_road);
  for (const HostObject& sheet : ObjectsOnLayer(host, report.roles.at("map_index"))) {
    EXPECT_NEAR(sheet.Area(), 250'000.0, 1e-6);
    // Four hyphens mean a sheet name of five parts.
    EXPECT_EQ(std::count(sheet.Name().begin(), sheet.Name().end(), '-'), 4) << sheet.Name();
  }
  bool shaped = false;   // some parcels have five or more corners
  bool doubled = false;  // some parcel rings hold a vertex twice in a row
  for (const HostObject& parcel : ObjectsOnLayer(host, report.roles.at("parcel"))) {
    const std::vector<host::HostCoord> ring = parcel.Polyline().Vertices();
    shaped = shaped || ring.size() >= 5;
    // adjacent_find compares neighbours within the list only, so a ring whose last vertex equals
    // its first does not count as doubled.
    doubled = doubled || std::adjacent_find(ring.begin(), ring.end()) != ring.end();
  }
  EXPECT_TRUE(shaped);
  EXPECT_TRUE(doubled);

  // Point names of every kind: block style, with a leading zero, OS and P.
  std::map<std::string, int> kinds;
  for (const HostObject& point : ObjectsOnLayer(host, report.roles.at("point"))) {
    const std::string& name = point.Name();
    // The prefixes are tested before the leading zero, and whatever matches none of them counts as
    // block style. rfind from position 0 accepts "OS" only at the start of the name.
    if (name.rfind("OS", 0) == 0) {
      ++kinds["os"];
    } else if (name.rfind("P.", 0) == 0) {
      ++kinds["polygon"];
    } else if (name[0] == '0') {
      ++kinds["leading_zero"];
    } else {
      ++kinds["block"];
    }
  }
  // Indexing the map creates a zero for a kind that was never seen, so a missing kind fails with
  // its name.
  for (const char* kind : {"os", "polygon", "leading_zero", "block"}) EXPECT_GT(kinds[kind], 0) << kind;
}

TEST(GenerateSample, GeometryPassesTheIndependentCheck) {
  testing::TempDir temp;
  cadhost::CadHost host;
  host.NewDocument();
  SampleOptions options;
  options.blocks = 12;
  options.seed = 11;
  SampleReport report = GenerateSample(host, options);

  std::string path = temp.File("sample.wkt");
  {
    // The inner scope closes the stream, and so flushes the file, before the script reads it.
    std::ofstream out(path);
    // Writes one line for each area on the layer of a role: the kind, the name and the WKT,
    // separated by tabs.
    auto areas = [&](const std::string& kind, const std::string& role) {
      for (const HostObject& area : ObjectsOnLayer(host, report.roles.at(role)))
        out << kind << '\t' << area.Name() << '\t' << PolygonWkt(area) << '\n';
    };
    areas("BLOCK", "block");
    areas("PARCEL", "parcel");
    areas("ROAD", "road");
    // The three building layers go out under one kind, so the script does not see which state a
    // building has.
    for (const char* role : {"building_registered", "building_unregistered", "building_ruined"})
      areas("BUILDING", role);
    for (const HostObject& point : ObjectsOnLayer(host, report.roles.at("point")))
      out << "POINT\t" << point.Name() << '\t' << PointWkt(point.Point1()) << '\n';
    for (const HostObject& text : ObjectsOnLayer(host, report.roles.at("parcel_no")))
      out << "PARCELNO\t" << text.TextValue() << '\t' << PointWkt(host.TextAnchor(text)) << '\n';
  }
  testing::CommandResult result =
      testing::Run(testing::Python() + " " + testing::ShellQuote(testing::SourcePath("tests/sample/sample_oracle.py")) +
                   " " + testing::ShellQuote(path));
  // Stops on failure, because the counts looked for below are only of use from a run that
  // succeeded.
  ASSERT_EQ(result.exit_code, 0) << result.output;
  // The space after the number keeps a count of 1 from matching the start of 12.
  EXPECT_NE(result.output.find("encroaching=" + std::to_string(report.encroaching_buildings) + " "), std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("courtyards=" + std::to_string(report.courtyards) + " "), std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("parcels=" + std::to_string(report.parcels)), std::string::npos) << result.output;
}

TEST(OptionsForSize, KnowsTheThreeSizesAndRejectsOthers) {
  testing::TempDir temp;
  EXPECT_EQ(OptionsForSize("S").parcels, 400);
  EXPECT_EQ(OptionsForSize("M").parcels, 2000);
  EXPECT_EQ(OptionsForSize("L").parcels, 10000);
  // An unknown size has to throw rather than fall back to a default; the empty text is one of
  // those tried.
  for (const char* bad : {"XL", "", "large"}) EXPECT_THROW(OptionsForSize(bad), std::invalid_argument) << bad;
}

TEST(GenerateSample, RejectsImpossibleOptions) {
  testing::TempDir temp;
  cadhost::CadHost host;
  host.NewDocument();
  // Each options object changes a single field from its defaults, so the exception can be traced
  // to that field.
  SampleOptions negative_blocks;
  negative_blocks.blocks = -1;
  EXPECT_THROW(GenerateSample(host, negative_blocks), std::invalid_argument);
  SampleOptions no_parcels;
  no_parcels.parcels = 0;
  EXPECT_THROW(GenerateSample(host, no_parcels), std::invalid_argument);
}

TEST(SampleReport, DescribeListsCountsAndRoleLayers) {
  testing::TempDir temp;
  cadhost::CadHost host;
  host.NewDocument();
  SampleOptions options;
  options.blocks = 2;
  SampleReport report = GenerateSample(host, options);
  std::string text = report.Describe();
  // The line break belongs to the expected text, so that "blocks: 2" does not also match "blocks:
  // 20".
  EXPECT_NE(text.find("blocks: 2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("parcels: " + std::to_string(report.parcels)), std::string::npos) << text;
  EXPECT_NE(text.find("layer block: ADA\n"), std::string::npos) << text;
  EXPECT_NE(text.find("layer parcel: PARSEL\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace kroki::sample
