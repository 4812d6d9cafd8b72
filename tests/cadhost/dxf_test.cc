/*
 * Tests WriteDxf and ReadDxf against each other, against outside programs and against hand-written
 * bytes. A sample document is written to a temporary file, then read back and compared, or handed
 * to a Python script whose printed text is searched for expected lines; the other way round, the
 * script or ogr2ogr writes a drawing for ReadDxf. Short entity fragments wrapped in a minimal file
 * probe damaged input, which ends in a FileError, in an entity left out and listed, or in usable
 * values. Host X is the file's y and host Y its x, and the expected numbers rely on that swap.
 */
#include "cadhost/dxf.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/drawing_units.h"
#include "host/errors.h"
#include "test_support.h"

namespace kroki::cadhost {
namespace {

using host::HostComplexPoly;
using host::HostCoord;
using host::HostObject;
using host::HostPolyline;
using ::testing::HasSubstr;

constexpr double kPi = 3.14159265358979323846;
// Six of these letters tell the Turkish code page from Latin-1: the bytes for Ğ, Ş, İ, ğ, ş and ı
// would read there as Ð, Þ, Ý, ð, þ and ý.
const std::string kTurkish = "ĞÜŞİÖÇğüşıöç";

std::string Oracle() { return kroki::testing::SourcePath("tests/cadhost/dxf_oracle.py"); }

// A failing script is recorded as a test failure together with its output, but the caller is not
// stopped and goes on with whatever text came back.
std::string RunOracle(const std::string& arguments) {
  const auto result =
      kroki::testing::Run(kroki::testing::Python() + " " + kroki::testing::ShellQuote(Oracle()) + " " + arguments);
  EXPECT_EQ(result.exit_code, 0) << result.output;
  return result.output;
}

// Binary mode keeps NUL bytes, invalid UTF-8 and line ends exactly as given, also on platforms
// that translate newlines in text mode.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A closed ring is marked by the flag alone; its first vertex is not repeated at the end of the
// list.
HostPolyline Ring(std::vector<HostCoord> points, bool closed = true) { return HostPolyline(std::move(points), closed); }

HostObject MakeObject(int type, int layer) {
  HostObject object;
  object.SetTypeCode(type);
  object.SetLayer(layer);
  return object;
}

// A drawing with every object type, attributes, Turkish text, layers of
// every state and an area of two outer rings and a hole.
std::unique_ptr<Document> SampleDocument() {
  auto document = std::make_unique<Document>();
  const int parsel = document->AddLayer("PARSEL", 3);
  const int yazi = document->AddLayer("YAZI", 1);
  document->MutableLayerAt(yazi).on = false;
  const int kilitli = document->AddLayer("KİLİTLİ", 2);
  document->MutableLayerAt(kilitli).locked = true;
  // This layer is put at a chosen index, 9, so the reader must bring back index numbers and not
  // just the order of the layers. Its name holds a slash and a colon, which AutoCAD does not
  // accept in layer names, yet the name has to return whole.
  Layer custom;
  custom.name = "A/B: özel";
  custom.colour = 30;
  custom.properties_xml =
      "<LayerProperties><LayerColor>30</LayerColor><LayerLineFix>1</LayerLineFix></LayerProperties>";
  document->PutLayer(9, custom);

  HostObject point = MakeObject(host::kTypePoint, 0);
  // In the file this point has x=512345.125 and y=4512345.678, as the dump test below expects,
  // because the host's first coordinate is the file's y.
  point.SetPoint1(HostCoord(4512345.678, 512345.125, 12.5));
  point.SetName("P.12");
  point.SetPointCode("ZN");
  document->Add(point);

  HostObject line = MakeObject(host::kTypeLine, parsel);
  line.SetPoint1(HostCoord(100.0, 200.0));
  line.SetPoint2(HostCoord(110.5, 205.25, 1.0));
  line.SetColour(5);
  line.SetLineType(2);
  line.SetLineWidth(0.35);
  line.SetLineScale(1.5);
  document->Add(line);

  HostObject circle = MakeObject(host::kTypeCircle, 9);
  circle.SetPoint1(HostCoord(150.0, 250.0));
  circle.SetRadius(2.5);
  // 300 lies outside the DXF colour index, where 1 to 255 are colours and 256 means by layer, so a
  // plain colour group cannot express it. The round trip still has to return it.
  circle.SetColour(300);
  circle.SetGisKey("C-1");
  document->Add(circle);

  const char* codes[] = {"L", "M", "R", "TL", "TC", "TR", "ML", "MC", "MR", "BL", "BC", "BR"};
  // The angle grows by 0.3 radians for each text, from 0 to 3.3, so the last one is past a half
  // turn. It also shifts the insertion point, so no two of the twelve texts share a position.
  double angle = 0.0;
  for (const char* code : codes) {
    HostObject text = MakeObject(host::kTypeText, yazi);
    text.SetPoint1(HostCoord(300.0 + angle, 400.0));
    text.SetText(kTurkish + " " + code);
    text.SetTextHeight(2.5);
    text.SetTextAngle(angle);
    text.SetJustification(code);
    angle += 0.3;
    document->Add(text);
  }
  HostObject special = MakeObject(host::kTypeText, yazi);
  // The text is 310 characters long with a line break inside. MTEXT splits its content into pieces
  // of 250 characters, so this one has to be joined again when read.
  special.SetText("iki\nsatır " + std::string(300, 'x'));
  special.SetTextHeight(1.0);
  special.SetTextAttribute(3);
  special.SetTextFlag(1);
  // Q is not among the twelve codes above, so it checks that a justification without a usual
  // meaning is kept as it stands.
  special.SetJustification("Q");
  document->Add(special);

  HostObject symbol = MakeObject(host::kTypeSymbol, parsel);
  symbol.SetPoint1(HostCoord(60.0, 50.0));
  symbol.SetSymbolNo(14);
  symbol.SetSymbolSize(1.25);
  symbol.SetSymbolAngle(0.7);
  symbol.SetSymbolFlag(2);
  document->Add(symbol);
  // Position, size and angle are left unset here, so the defaults of a symbol must survive the
  // file as well as given values do.
  HostObject unsized = MakeObject(host::kTypeSymbol, 0);
  unsized.SetSymbolNo(3);
  document->Add(unsized);

  HostObject road = MakeObject(host::kTypePolyline, 0);
  // Every vertex has its own height. An LWPOLYLINE stores a single elevation for all its vertices,
  // so these three heights need another way through the file.
  road.SetPolyline(Ring({HostCoord(0, 0, 1.5), HostCoord(10, 0, 2.0), HostCoord(10, 10, 2.5)}, false));
  document->Add(road);

  HostObject parcel = MakeObject(host::kTypePolyline, parsel);
  parcel.SetPolyline(Ring({HostCoord(200, 100), HostCoord(200, 120), HostCoord(230, 120), HostCoord(230, 100)}));
  parcel.SetName("101/5");
  parcel.SetTag("T");
  parcel.SetGisKey("G-1");
  parcel.SetRegisteredArea(600.25);
  document->Add(parcel);

  HostObject complex = MakeObject(host::kTypePolyline, parsel);
  // The hole lies inside the first outer ring, and the second outer ring stands apart. In the file
  // the rings are separate LWPOLYLINE entities tied together by a shared GROUP value in their
  // extended data, and the reader must make one object of them again.
  complex.SetComplexPolygon(
      HostComplexPoly({Ring({HostCoord(0, 0), HostCoord(0, 50), HostCoord(50, 50), HostCoord(50, 0)}),
                       Ring({HostCoord(100, 100), HostCoord(100, 120), HostCoord(120, 120)})},
                      {Ring({HostCoord(10, 10), HostCoord(10, 20), HostCoord(20, 20), HostCoord(20, 10)})}));
  complex.SetName("102/1");
  document->Add(complex);
  return document;
}

// Geometry and attributes of an object, for failure messages.
std::string Describe(const HostObject& object) {
  // The stream prints six significant digits, so 4512345.678 shows as 4.51235e+06. Two objects can
  // therefore look alike in a message although the comparison, made on the objects themselves,
  // found a difference.
  std::ostringstream out;
  out << "[type " << object.TypeCode() << " layer " << object.LayerIndex() << " colour " << object.Colour() << " name '"
      << object.Name() << "' p1 " << object.Point1().X() << "," << object.Point1().Y() << "," << object.Point1().Z()
      << " angle " << object.TextAngle() << " just " << object.Justification();
  for (const HostPolyline& ring : object.ComplexPolygon().OuterRings()) {
    out << " outer" << (ring.IsClosed() ? "(closed)" : "");
    for (const HostCoord& p : ring.Vertices()) out << " " << p.X() << "," << p.Y() << "," << p.Z();
  }
  for (const HostPolyline& ring : object.ComplexPolygon().Holes()) {
    out << " hole";
    for (const HostCoord& p : ring.Vertices()) out << " " << p.X() << "," << p.Y() << "," << p.Z();
  }
  return out.str() + "]";
}

TEST(Dxf, RoundTripKeepsLayersObjectsAndAttributes) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("sample.dxf");
  const auto original = SampleDocument();
  WriteDxf(*original, path);
  const auto back = ReadDxf(path);

  // The index lists must match before the loop asks the document read back for each of those
  // layers.
  ASSERT_EQ(back->LayerIndices(), original->LayerIndices());
  for (int index : original->LayerIndices()) {
    EXPECT_EQ(back->LayerAt(index), original->LayerAt(index)) << "layer " << index;
  }
  ASSERT_EQ(back->ObjectCount(), original->ObjectCount());
  std::vector<HostObject> expected;
  original->ForEach([&](int, const HostObject& object) { expected.push_back(object); });
  // Objects are matched by their place in the ForEach order and not by index, so the test demands
  // the same sequence but leaves the numbering free.
  std::size_t k = 0;
  back->ForEach([&](int index, const HostObject& object) {
    // A failed ASSERT inside the lambda leaves only that one call, yet it still keeps expected[k]
    // from being read past the end.
    ASSERT_LT(k, expected.size());
    EXPECT_TRUE(object == expected[k]) << "object " << index << " of type " << object.TypeCode() << " differs: text \""
                                       << object.TextValue() << "\" " << Describe(object) << " vs "
                                       << Describe(expected[k]);
    ++k;
  });
}

TEST(Dxf, OutputPassesEzdxfAuditAndCarriesOurData) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("sample.dxf");
  WriteDxf(*SampleDocument(), path);
  const std::string dump = RunOracle("dump " + kroki::testing::ShellQuote(path));
  // The lines show the encoding of the data. Text without a colour of its own has 256, by layer;
  // MC becomes h=1 v=2; symbol 14 is an insert of block SYM14. For the area of several rings, the
  // outer ring carries the name 102/1 while the hole carries only its group and role.
  const char* expected[] = {
      "audit errors=0",
      "encoding=cp1254",
      "layer PARSEL color=3 on=1 locked=0",
      "layer YAZI color=1 on=0 locked=0",
      "layer KİLİTLİ color=2 on=1 locked=1",
      "TEXT layer=YAZI color=256 text=ĞÜŞİÖÇğüşıöç L height=2.500000 h=0 v=0",
      "TEXT layer=YAZI color=256 text=ĞÜŞİÖÇğüşıöç MC height=2.500000 h=1 v=2",
      "LINE layer=PARSEL color=5 x1=200.000000 y1=100.000000 x2=205.250000 y2=110.500000",
      "POINT layer=0 color=256 x=512345.125000 y=4512345.678000",
      "INSERT layer=PARSEL color=256 block=SYM14 x=50.000000 y=60.000000 scale=1.250000",
      "xdata LWPOLYLINE NAME=101/5|TAG=T|GISKEY=G-1|TALAN=600.25",
      "xdata LWPOLYLINE NAME=102/1|GROUP=1|RING=outer",
      "xdata LWPOLYLINE GROUP=1|RING=hole",
      "xdata POINT NAME=P.12|PCODE=ZN",
  };
  // The lines are looked up one by one as substrings, so their order in the dump does not matter
  // and each missing line is reported with the whole dump.
  for (const char* line : expected) EXPECT_THAT(dump, HasSubstr(line));
}

// A strict reader (ezdxf's recover mode and auditor, as AutoCAD reads)
// has nothing to repair: every object of the OBJECTS section names its
// owner, the root dictionary none.
TEST(Dxf, AStrictReaderFindsNothingToRepair) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("sample.dxf");
  WriteDxf(*SampleDocument(), path);
  const std::string check = RunOracle("check " + kroki::testing::ShellQuote(path));
  EXPECT_THAT(check, HasSubstr("recover errors=0 fixes=0\n")) << check;
}

// The group code and value lines of a DXF file, in order.
std::vector<std::pair<std::string, std::string>> DxfGroups(const std::string& bytes) {
  std::vector<std::pair<std::string, std::string>> groups;
  std::istringstream in(bytes);
  std::string code;
  std::string value;
  // Lines are consumed in pairs, so a last code without a value is dropped. Padding is stripped
  // from the code only, since writers may right-align it, while spaces in a value can belong to
  // the data.
  while (std::getline(in, code) && std::getline(in, value)) {
    code.erase(0, code.find_first_not_of(' '));
    groups.emplace_back(code, value);
  }
  return groups;
}

// Every entity opens with its handle and the class marker AcDbEntity, and
// only then gives its layer: R2000 readers take the groups by class.
TEST(Dxf, EveryEntityNamesItsEntityClassBeforeItsLayer) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("sample.dxf");
  WriteDxf(*SampleDocument(), path);
  const auto groups = DxfGroups(ReadBytes(path));
  bool in_entities = false;
  int entities = 0;
  for (std::size_t k = 0; k + 1 < groups.size(); ++k) {
    if (groups[k].first != "0") continue;
    // The name of a section is the value of the group right after 0 SECTION, which is why the loop
    // stops one group before the end.
    if (groups[k].second == "SECTION") in_entities = groups[k + 1].second == "ENTITIES";
    if (!in_entities || groups[k].second == "SECTION" || groups[k].second == "ENDSEC") continue;
    ++entities;
    // Makes sure the groups read next exist, so a file cut short fails here instead of indexing
    // past the end.
    ASSERT_LT(k + 3, groups.size());
    EXPECT_EQ(groups[k + 1].first, "5") << groups[k].second << " without a handle";
    EXPECT_EQ(groups[k + 2], std::make_pair(std::string("100"), std::string("AcDbEntity")))
        << groups[k].second << " " << groups[k + 1].second;
  }
  // Had the scan not recognised the ENTITIES section, the loop would have checked nothing and
  // passed. The twelve texts of the sample alone should bring the count above ten.
  EXPECT_GT(entities, 10);
}

// Other programs print and measure the drawing by $INSUNITS: a sketch on
// an A3 sheet is 420 mm wide, not 420 m. Reading the file back keeps the
// units. (Metres, 6, are what the project drawings carry: see
// tests/cli/kroki_dxf_cli_test.cc.)
TEST(Dxf, HeaderSaysADrawingIsInMillimetresAndReadingKeepsIt) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("units.dxf");
  const auto document = SampleDocument();
  document->SetUnits(host::DrawingUnits::kMillimetres);
  WriteDxf(*document, path);
  // In $INSUNITS the value 4 stands for millimetres. The newline in the expected text keeps a
  // longer number that starts with 4 from matching.
  EXPECT_THAT(RunOracle("check " + kroki::testing::ShellQuote(path)), HasSubstr("insunits=4\n"));
  EXPECT_EQ(ReadDxf(path)->Units(), host::DrawingUnits::kMillimetres);
}

// What the drawing made by dxf_oracle.py's "make" holds, in our terms.
void ExpectOracleDrawing(const Document& document, bool has_mtext) {
  for (const auto& [name, colour, on, locked] :
       {std::tuple{"PARSEL", 3, true, false}, std::tuple{"YAZI", 1, true, false}, std::tuple{"KAPALI", 5, false, false},
        std::tuple{"KİLİTLİ", 2, true, true}}) {
    // Layers are found by name because the script's file decides in which order they come, and
    // with it their index. A negative index means the layer was not found.
    const int index = document.IndexOfLayer(name);
    ASSERT_GE(index, 0) << name;
    EXPECT_EQ(document.LayerAt(index).colour, colour) << name;
    EXPECT_EQ(document.LayerAt(index).on, on) << name;
    EXPECT_EQ(document.LayerAt(index).locked, locked) << name;
  }
  std::vector<HostObject> objects;
  document.ForEach([&](int, const HostObject& object) { objects.push_back(object); });
  // The objects below are addressed by position, so the exact count has to hold first. The MTEXT,
  // when there is one, comes last and leaves the other positions unchanged.
  ASSERT_EQ(objects.size(), has_mtext ? 8u : 7u);

  EXPECT_EQ(objects[0].TypeCode(), host::kTypeLine);
  EXPECT_EQ(objects[0].LayerIndex(), document.IndexOfLayer("PARSEL"));
  EXPECT_EQ(objects[0].Point1(), HostCoord(200.0, 100.0));
  EXPECT_EQ(objects[0].Point2(), HostCoord(205.0, 110.0));

  const HostObject& parcel = objects[1];
  EXPECT_EQ(parcel.TypeCode(), host::kTypePolyline);
  EXPECT_TRUE(parcel.IsClosed());
  EXPECT_EQ(parcel.Colour(), 4);
  EXPECT_EQ(parcel.Name(), "101/5");
  EXPECT_EQ(parcel.RegisteredArea(), 600.25);
  EXPECT_EQ(parcel.Polyline(),
            Ring({HostCoord(200, 100), HostCoord(200, 120), HostCoord(230, 120), HostCoord(230, 100)}));

  EXPECT_EQ(objects[2].TypeCode(), host::kTypePoint);
  EXPECT_EQ(objects[2].Point1(), HostCoord(210.25, 105.5));

  const HostObject& text = objects[3];
  EXPECT_EQ(text.TypeCode(), host::kTypeText);
  EXPECT_EQ(text.TextValue(), kTurkish);
  EXPECT_EQ(text.Justification(), "MC");
  EXPECT_DOUBLE_EQ(text.TextHeight(), 2.5);
  // DXF stores text rotation in degrees, here 90, and the host wants radians. The conversion may
  // round, hence a tolerance.
  EXPECT_NEAR(text.TextAngle(), kPi / 2, 1e-12);
  EXPECT_TRUE(text.Point1().SameAs(HostCoord(202.0, 101.0)));

  EXPECT_EQ(objects[4].TypeCode(), host::kTypeCircle);
  EXPECT_EQ(objects[4].Point1(), HostCoord(250.0, 150.0));
  EXPECT_EQ(objects[4].Radius(), 3.0);

  // An arc arrives as an open polyline of points along it. With the axes swapped back, it runs in
  // the file from (10, 0) to (0, 10), a quarter circle about the origin with radius 10.
  const HostObject& arc = objects[5];
  EXPECT_EQ(arc.TypeCode(), host::kTypePolyline);
  EXPECT_FALSE(arc.IsClosed());
  EXPECT_EQ(arc.LayerIndex(), document.IndexOfLayer("KİLİTLİ"));
  const HostPolyline ring = arc.Polyline();
  // Nineteen vertices make eighteen steps, so over the 90 degrees of this arc one step covers 5
  // degrees on average at most.
  ASSERT_GE(ring.VertexCount(), 19);
  EXPECT_TRUE(ring.Vertex(0).SameAs(HostCoord(0.0, 10.0)));
  EXPECT_TRUE(ring.Vertex(ring.VertexCount() - 1).SameAs(HostCoord(10.0, 0.0)));
  // Each vertex must lie on the circle itself; points taken along the chords would come out nearer
  // to the centre than 10.
  for (const HostCoord& p : ring.Vertices()) EXPECT_NEAR(std::hypot(p.X(), p.Y()), 10.0, 1e-9);

  const HostObject& symbol = objects[6];
  EXPECT_EQ(symbol.TypeCode(), host::kTypeSymbol);
  EXPECT_EQ(symbol.SymbolNo(), 12);
  EXPECT_EQ(symbol.SymbolSize(), 2.0);
  EXPECT_NEAR(symbol.SymbolAngle(), kPi / 6, 1e-12);
  EXPECT_EQ(symbol.Point1(), HostCoord(60.0, 50.0));

  if (has_mtext) {
    const HostObject& mtext = objects[7];
    EXPECT_EQ(mtext.TypeCode(), host::kTypeText);
    // The paragraph break inside the MTEXT has to come back as a newline, and the Turkish letters
    // after it must not be disturbed by the formatting codes.
    EXPECT_EQ(mtext.TextValue(), "Ada 12\nParsel " + kTurkish);
    EXPECT_EQ(mtext.Justification(), "BR");
    EXPECT_EQ(mtext.Point1(), HostCoord(80.0, 70.0));
    EXPECT_DOUBLE_EQ(mtext.TextHeight(), 1.5);
  }
}

TEST(Dxf, ReadsDrawingsWrittenByEzdxf) {
  struct Case {
    const char* version;
    const char* codepage;
    bool has_mtext;
  };
  // R12 has no MTEXT entity, so that drawing holds seven objects instead of eight. The other
  // versions also differ in how they store text: R2000 files use a code page, R2018 files UTF-8.
  const Case cases[] = {
      {"R12", "-", false},
      {"R2000", "-", true},
      {"R2000", "ANSI_1254", true},
      {"R2018", "-", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + c.codepage);
    kroki::testing::TempDir dir;
    const std::string path = dir.File("ezdxf.dxf");
    RunOracle(std::string("make ") + c.version + " " + c.codepage + " " + kroki::testing::ShellQuote(path));
    const auto document = ReadDxf(path);
    ExpectOracleDrawing(*document, c.has_mtext);
  }
}

// GDAL writes polygons as HATCH entities, whose polyline boundaries dxflib
// does not deliver; parcel borders therefore come as line strings here.
TEST(Dxf, ReadsDrawingsWrittenByOgr2ogr) {
  // The tool is optional on a build machine; without it the test is reported as skipped, not as
  // passed.
  if (kroki::testing::Run("command -v ogr2ogr").exit_code != 0) GTEST_SKIP() << "ogr2ogr is not installed";
  kroki::testing::TempDir dir;
  const std::string source = dir.File("parcels.geojson");
  WriteBytes(source, R"({"type": "FeatureCollection", "features": [
    {"type": "Feature", "properties": {}, "geometry": {"type": "LineString",
      "coordinates": [[500000.5, 4500000.25], [500020.5, 4500000.25], [500020.5, 4500030.25],
                      [500000.5, 4500000.25]]}},
    {"type": "Feature", "properties": {}, "geometry": {"type": "LineString",
      "coordinates": [[500000.0, 4500000.0], [500010.0, 4500005.0]]}}]})");
  const std::string path = dir.File("parcels.dxf");
  const auto result = kroki::testing::Run("ogr2ogr -f DXF " + kroki::testing::ShellQuote(path) + " " +
                                          kroki::testing::ShellQuote(source));
  ASSERT_EQ(result.exit_code, 0) << result.output;
  const auto document = ReadDxf(path);
  std::vector<HostObject> objects;
  document->ForEach([&](int, const HostObject& object) { objects.push_back(object); });
  ASSERT_EQ(objects.size(), 2u);
  // GeoJSON gives x first, so [500000.5, 4500000.25] becomes HostCoord(4500000.25, 500000.5). The
  // first line ends where it began, and that repeated vertex is expected to stay, which gives four
  // vertices and not three.
  const std::vector<std::vector<HostCoord>> expected = {
      {HostCoord(4500000.25, 500000.5), HostCoord(4500000.25, 500020.5), HostCoord(4500030.25, 500020.5),
       HostCoord(4500000.25, 500000.5)},
      {HostCoord(4500000.0, 500000.0), HostCoord(4500005.0, 500010.0)},
  };
  for (std::size_t k = 0; k < objects.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(objects[k].TypeCode(), host::kTypePolyline);
    const HostPolyline ring = objects[k].Polyline();
    // The sizes must agree before the loop below reads vertices of the ring by the indices of the
    // expected list.
    ASSERT_EQ(ring.Vertices().size(), expected[k].size());
    for (std::size_t i = 0; i < expected[k].size(); ++i)
      EXPECT_TRUE(ring.Vertex(static_cast<int>(i)).SameAs(expected[k][i]));
  }
}

TEST(Dxf, BadInputThrowsFileErrorNamingTheFile) {
  struct Case {
    const char* label;
    std::optional<std::string> content;  // none: the file is missing
    const char* detail;                  // also expected in the message
  };
  kroki::testing::TempDir dir;
  const std::string valid_path = dir.File("valid.dxf");
  WriteDxf(*SampleDocument(), valid_path);
  const std::string valid = ReadBytes(valid_path);
  const Case cases[] = {
      {"missing", std::nullopt, "cannot open"},
      {"binary", std::string("AutoCAD Binary DXF\r\n\x1a\0\0\0", 24) + "junk", "binary"},
      {"long_line", "0\nSECTION\n2\nHEADER\n999\n" + std::string(2000, 'x') + "\n0\nENDSEC\n0\nEOF\n", "line 6"},
      {"truncated_in_a_group", valid.substr(0, valid.size() / 2), ""},
      {"truncated_after_a_code", "0\nSECTION\n2\n", "line 3"},
      {"garbage", "hello world\nthis is not a drawing\n", "line 1"},
      {"non_numeric_code", "0\nSECTION\nabc\nHEADER\n0\nEOF\n", "line 3"},
      {"no_eof", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n", "EOF"},
      {"empty", "", "EOF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = dir.File(std::string(c.label) + ".dxf");
    if (c.content) WriteBytes(path, *c.content);
    // Only FileError is caught. Any other exception leaves the test body and fails the test, so
    // the type of the error is checked along with its text.
    try {
      ReadDxf(path);
      ADD_FAILURE() << "no FileError";
    } catch (const host::FileError& e) {
      EXPECT_THAT(e.what(), HasSubstr(path));
      EXPECT_THAT(e.what(), HasSubstr(c.detail));
    }
  }
}

// A DXF file of the given version whose ENTITIES section holds entities.
// Line 15 is the group code of the first entity, line 16 its type.
std::string SmallDxf(const std::string& entities, const std::string& version = "AC1015") {
  return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\n" + version + "\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities +
         "0\nENDSEC\n0\nEOF\n";
}

// A line from (1, 2) to (3, 4): the entity every drawing below keeps.
const std::string kGoodLine = "0\nLINE\n8\n0\n10\n1\n20\n2\n11\n3\n21\n4\n";

// A closed LWPOLYLINE of four vertices whose second x is given.
std::string Square(const std::string& second_x) {
  return "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n0\n20\n0\n10\n" + second_x +
         "\n20\n0\n10\n10\n20\n10\n10\n0\n20\n10\n";
}

// A file that must be refused before dxflib reads it: a count field larger
// than what follows (dxflib would allocate it, or overflow int and write
// past its buffer), a bulge before any vertex (written before dxflib's
// buffer), a NUL byte.
struct RefusedDxfCase {
  // The name becomes part of the test's name, where GoogleTest accepts only letters, digits and
  // underscores.
  const char* name;
  std::string entities;
  const char* detail;  // expected in the message, with the file's path
};

// GoogleTest finds this function by its argument type and prints the name, where it would
// otherwise dump the raw bytes of the struct.
void PrintTo(const RefusedDxfCase& c, std::ostream* out) { *out << c.name; }

class DxfRefusedTest : public ::testing::TestWithParam<RefusedDxfCase> {};

TEST_P(DxfRefusedTest, ThrowsFileErrorNamingFileAndLine) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("bad.dxf");
  WriteBytes(path, SmallDxf(GetParam().entities));
  try {
    ReadDxf(path);
    ADD_FAILURE() << "no FileError";
  } catch (const host::FileError& e) {
    EXPECT_THAT(e.what(), HasSubstr(path));
    EXPECT_THAT(e.what(), HasSubstr(GetParam().detail));
  }
}

// Two control points, (0, 0, 0) and (1, 1, 0), far fewer than the counts the spline cases
// announce.
const std::string kSplineTail = "10\n0\n20\n0\n30\n0\n10\n1\n20\n1\n30\n0\n";

INSTANTIATE_TEST_SUITE_P(
    Dxf, DxfRefusedTest,
    ::testing::Values(
        RefusedDxfCase{"LwpolylineCountThatWrapsInt",
                       "0\nLWPOLYLINE\n8\n0\n90\n1073741825\n70\n1\n10\n0\n20\n0\n10\n1\n20\n0\n", "line 19"},
        RefusedDxfCase{"LwpolylineCountOfHundredMillion",
                       "0\nLWPOLYLINE\n8\n0\n90\n100000000\n10\n0\n20\n0\n10\n1\n20\n0\n", "line 19"},
        RefusedDxfCase{"LwpolylineCountBeyondItsVertices", "0\nLWPOLYLINE\n8\n0\n90\n50\n10\n0\n20\n0\n10\n1\n20\n0\n",
                       "exceeds"},
        RefusedDxfCase{"LwpolylineCountBeyondLong", "0\nLWPOLYLINE\n8\n0\n90\n99999999999999999999999\n10\n0\n20\n0\n",
                       "out of range"},
        RefusedDxfCase{"BulgeBeforeTheFirstVertex", "0\nLWPOLYLINE\n8\n0\n90\n2\n42\n0.5\n10\n0\n20\n0\n10\n1\n20\n0\n",
                       "line 21"},
        RefusedDxfCase{"BulgeAfterAZeroCount", "0\nLWPOLYLINE\n8\n0\n90\n0\n10\n0\n20\n0\n42\n1\n", "group 42"},
        RefusedDxfCase{"SplineKnotCountOfHalfABillion",
                       "0\nSPLINE\n8\n0\n71\n3\n72\n500000000\n73\n2\n40\n0\n40\n1\n" + kSplineTail, "line 21"},
        RefusedDxfCase{"SplineControlCountThatWrapsInt", "0\nSPLINE\n8\n0\n71\n3\n73\n1431655766\n" + kSplineTail,
                       "line 21"},
        RefusedDxfCase{"SplineFitCountThatWrapsInt", "0\nSPLINE\n8\n0\n71\n3\n74\n1431655766\n" + kSplineTail,
                       "group 74"},
        RefusedDxfCase{"LeaderVertexCountOfHalfABillion", "0\nLEADER\n8\n0\n76\n500000000\n10\n0\n20\n0\n30\n0\n",
                       "group 76"},
        RefusedDxfCase{"HatchPathCountBeyondItsGroups", "0\nHATCH\n8\n0\n91\n100000000\n92\n2\n93\n0\n", "group 91"},
        RefusedDxfCase{"HatchEdgeCountBeyondItsGroups", "0\nHATCH\n8\n0\n91\n1\n92\n2\n93\n100000000\n", "group 93"},
        RefusedDxfCase{"NulByteInAValue", std::string("0\nLINE\n8\n0\n10\n\0\n20\n2\n", 22), "NUL"}),
    [](const auto& info) { return std::string(info.param.name); });

// A value that is not a finite number: dxflib reads it as 0 (or the largest
// double), which would invent geometry. The entity is left out and listed
// with the file and line; the rest of the drawing is read.
struct NonFiniteDxfCase {
  const char* name;
  std::string entities;  // followed by kGoodLine
  const char* line;      // "line N" of the bad value
};

void PrintTo(const NonFiniteDxfCase& c, std::ostream* out) { *out << c.name; }

class DxfNonFiniteTest : public ::testing::TestWithParam<NonFiniteDxfCase> {};

TEST_P(DxfNonFiniteTest, LeavesTheEntityOutAndListsIt) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("values.dxf");
  // The good line comes after the bad entity, so it is found only if reading goes on past the
  // entity left out.
  WriteBytes(path, SmallDxf(GetParam().entities + kGoodLine));
  const std::unique_ptr<Document> document = ReadDxf(path);
  // Exactly one object proves that nothing was made from the bad entity, and it makes front()
  // below valid.
  ASSERT_EQ(document->ObjectCount(), 1u);
  EXPECT_EQ(document->Get(document->AllIndices().front()).TypeCode(), host::kTypeLine);
  ASSERT_EQ(document->ReadProblems().size(), 1u);
  EXPECT_THAT(document->ReadProblems()[0], HasSubstr(path + ", " + GetParam().line + ":"));
  EXPECT_THAT(document->ReadProblems()[0], HasSubstr("not read"));
}

INSTANTIATE_TEST_SUITE_P(
    Dxf, DxfNonFiniteTest,
    ::testing::Values(
        NonFiniteDxfCase{"NanVertex", Square("nan"), "line 28"},
        NonFiniteDxfCase{"InfiniteVertex", Square("inf"), "line 28"},
        NonFiniteDxfCase{"NegativeInfiniteVertex", Square("-infinity"), "line 28"},
        NonFiniteDxfCase{"VertexBeyondTheLargestDouble", Square("1e400"), "line 28"},
        NonFiniteDxfCase{"VertexThatIsNoNumber", Square("abc"), "line 28"},
        NonFiniteDxfCase{"NanPoint", "0\nPOINT\n8\n0\n10\nNaN\n20\n1\n", "line 20"},
        NonFiniteDxfCase{"InfiniteCircleRadius", "0\nCIRCLE\n8\n0\n10\n1\n20\n1\n40\n-1e999\n", "line 24"},
        NonFiniteDxfCase{"NanVertexOfAnOldStylePolyline",
                         "0\nPOLYLINE\n8\n0\n66\n1\n70\n1\n0\nVERTEX\n8\n0\n10\n0\n20\n0\n0\nVERTEX\n8\n0\n10\n"
                         "nan\n20\n0\n0\nVERTEX\n8\n0\n10\n5\n20\n5\n0\nSEQEND\n",
                         "line 36"}),
    [](const auto& info) { return std::string(info.param.name); });

// A bulge whose arc has no finite centre, or a radius so large that its
// vertex step is zero: the polyline is read with finite vertices and a
// bounded count instead of an undefined conversion of infinity.
struct DegenerateBulgeCase {
  const char* name;
  const char* bulge;
};

void PrintTo(const DegenerateBulgeCase& c, std::ostream* out) { *out << c.name; }

class DxfDegenerateBulgeTest : public ::testing::TestWithParam<DegenerateBulgeCase> {};

TEST_P(DxfDegenerateBulgeTest, ReadsFiniteBoundedVertices) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("bulge.dxf");
  // The bulge follows the first vertex, as it must, and belongs to the segment from x = 0 to x =
  // 1000. No closing flag is given, so this is the only segment.
  WriteBytes(path, SmallDxf(std::string("0\nLWPOLYLINE\n8\n0\n90\n2\n10\n0\n20\n0\n42\n") + GetParam().bulge +
                            "\n10\n1000\n20\n0\n"));
  const std::unique_ptr<Document> document = ReadDxf(path);
  ASSERT_EQ(document->ObjectCount(), 1u);
  const HostPolyline line = document->Get(document->AllIndices().front()).Polyline();
  ASSERT_GE(line.VertexCount(), 2);
  // The upper bound matters as much as finiteness: a vertex count worked out from a vanishing
  // angle step could otherwise grow without limit.
  EXPECT_LE(line.VertexCount(), 4098);
  for (int i = 0; i < line.VertexCount(); ++i) {
    EXPECT_TRUE(std::isfinite(line.Vertex(i).X()) && std::isfinite(line.Vertex(i).Y())) << "vertex " << i;
  }
}

// A bulge b over a chord c has the radius c(1 + b²) / 4|b|. With c = 1000, a bulge of 1e-300 gives
// 2.5e302, the smallest normal number gives more than a double can hold, and for 1e300 the square
// alone overflows. The sign only sets the direction of the arc.
INSTANTIATE_TEST_SUITE_P(Dxf, DxfDegenerateBulgeTest,
                         ::testing::Values(DegenerateBulgeCase{"Tiny", "1e-300"},
                                           DegenerateBulgeCase{"SmallestNormal", "2.2250738585072014e-308"},
                                           DegenerateBulgeCase{"NegativeTiny", "-1e-200"},
                                           DegenerateBulgeCase{"Huge", "1e300"},
                                           DegenerateBulgeCase{"NegativeHuge", "-1e300"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the 1e400 case: a value too small for a double is close to zero and harmless,
// so the entity is kept and no problem is listed.
TEST(Dxf, ReadsNumbersTooSmallForADoubleAsZero) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("tiny.dxf");
  WriteBytes(path, SmallDxf(Square("1e-400")));
  const std::unique_ptr<Document> document = ReadDxf(path);
  EXPECT_TRUE(document->ReadProblems().empty());
  ASSERT_EQ(document->ObjectCount(), 1u);
  // The tiny number was the second vertex's x in the file, which is Y for the host.
  EXPECT_EQ(document->Get(document->AllIndices().front()).Polyline().Vertex(1).Y(), 0.0);
}

TEST(Dxf, IgnoresWhatFollowsTheEofGroup) {
  // dxflib reading the file itself went on after EOF, past the checks.
  kroki::testing::TempDir dir;
  const std::string path = dir.File("tail.dxf");
  // The tail repeats a count that is refused inside the ENTITIES section, so reading it would
  // throw or add an object.
  WriteBytes(path, SmallDxf(kGoodLine) + "0\nLWPOLYLINE\n90\n1073741825\n10\n0\n20\n0\n42\n1\n");
  const std::unique_ptr<Document> document = ReadDxf(path);
  EXPECT_EQ(document->ObjectCount(), 1u);
  EXPECT_TRUE(document->ReadProblems().empty());
}

TEST(Dxf, InvalidUtf8InAFileDeclaringUtf8BecomesReplacementCharacters) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("utf8.dxf");
  // Bytes FF and FE never occur in UTF-8; C3 must be followed by a
  // continuation byte; C0 AF is an overlong '/'; 80 continues nothing.
  WriteBytes(path, SmallDxf("0\nTEXT\n8\n0\n10\n1\n20\n1\n40\n1\n1\n\xff\xfe"
                            "A\xc3(\xc0\xaf\x80 \xc4\x9f\n",
                            "AC1021"));
  const std::unique_ptr<Document> document = ReadDxf(path);
  ASSERT_EQ(document->ObjectCount(), 1u);
  // Each stray byte gives one replacement character: FF and FE, then C3, then C0, AF and 80, six
  // in all. The bracket after C3 is kept because it is a valid character itself, and the intact
  // pair C4 9F still reads as ğ. Version AC1021 is what makes the file UTF-8.
  EXPECT_EQ(document->Get(document->AllIndices().front()).TextValue(), "\uFFFD\uFFFDA\uFFFD(\uFFFD\uFFFD\uFFFD ğ");
}

}  // namespace
}  // namespace kroki::cadhost
