/*
 * Draws small projects into a CAD host, runs ReadDrawing on them and compares the outcome with
 * figures worked out by hand. The fixture creates the layers and a project database whose role
 * rows tell the read what each layer holds; a test then adds objects, opens a workspace on both
 * and reads. Results are checked in four places: the returned summary, the database tables, the
 * log lines kept by the UI port, and the drawing itself, since a read also changes objects there.
 * The last test works without the fixture: it reads a generated sample and lets a Python script
 * measure the same geometry from a DXF.
 */
#include "reading/read_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

#include "app/ui_port.h"
#include "app/workspace.h"
#include "cadhost/cad_host.h"
#include "cadhost/files.h"
#include "db/roles.h"
#include "db/schema.h"
#include "grid_shapes.h"
#include "sample/generator.h"
#include "test_support.h"

namespace kroki::reading {
namespace {

using host::HostComplexPoly;
using host::HostCoord;
using host::HostObject;
using host::HostPolyline;

// Origin of the drawings below, X to the north and Y to the east. The expected log lines depend on
// its value: Rect(100, 100, 5, 5) has to be logged at X 4500100.00, Y 500100.00.
constexpr double kX = testing::kGridX;
constexpr double kY = testing::kGridY;

// w along Y (east), h along X (north).
HostPolyline Rect(double x, double y, double w, double h) { return testing::GridBox(x, y, h, w); }

// A small project: block 105 of two parcels, a road beside it, a building
// reaching into the road, texts and points; the roles point at its layers.
class ReadDrawingTest : public ::testing::Test {
 protected:
  // The layers come first because the role rows name them, and the indices AddLayer returns are
  // kept for drawing objects later. NewDocument has to precede both, as it starts a drawing
  // without these layers.
  void SetUp() override {
    host_.NewDocument();
    auto& layers = host_.Layers();
    ada_ = layers.AddLayer("ADA", 1);
    parsel_ = layers.AddLayer("PARSEL", 3);
    yapi_ = layers.AddLayer("YAPI", 5);
    yol_ = layers.AddLayer("YOL", 8);
    malik_ = layers.AddLayer("MALIK", 4);
    nitelik_ = layers.AddLayer("NITELIK", 4);
    eski_ = layers.AddLayer("ESKI", 9);
    detay_ = layers.AddLayer("DETAY", 6);
    layers.AddLayer("ADANO", 2);
    layers.AddLayer("PARSELNO", 2);

    db_path_ = dir_.File("proje.kdb");
    db::CreateProjectDatabase(db_path_, "");
    // This connection is local to SetUp, so it ends before OpenWorkspace opens the same file.
    db::Database database(db_path_, "");
    // Stores the flags of one layer. A layer may carry several, and that shows in the results:
    // PARSEL is a parcel layer and a KROKI_LAYER too, so a parcel's own outline is counted among
    // the outlines inside it.
    const auto role = [&](const char* layer, std::vector<std::pair<std::string, bool>> flags) {
      db::EditRoleRow(database, 1, layer, flags, std::nullopt);
    };
    role("ADA", {{"ADA_ALAN", true}});
    role("PARSEL", {{"PARSEL_ALAN", true}, {"KROKI_LAYER", true}});
    role("YAPI", {{"YAPI_TESCILLI_ALAN", true}, {"KROKI_LAYER", true}});
    role("YOL", {{"KOMSU_ALAN", true}});
    role("MALIK", {{"MALIK", true}});
    role("NITELIK", {{"NITELIK", true}});
    role("ESKI", {{"EPARSELNO", true}});
    role("DETAY", {{"KROKI_LAYER", true}});
    role("ADANO", {{"ADANO", true}});
    role("PARSELNO", {{"PARSELNO", true}});
  }

  // Adds an area whose ring serves both as the object's polyline and as the outer ring of its
  // complex polygon; holes exist only in the polygon. Returns the object's index in the drawing,
  // which the tables store as OBJPOS and the log prints as "Obje No".
  int Area(const std::string& name, int layer, HostPolyline ring, std::vector<HostPolyline> holes = {}) {
    HostObject area = host_.MakePolylineObject(name, 1, layer, 0, 0, ring);
    area.SetComplexPolygon(HostComplexPoly({ring}, std::move(holes)));
    return host_.AddObject(area);
  }
  // Takes x and y as metres from the origin, north first, so a text at (10, 30) lies in the parcel
  // that covers 20 to 40 m east.
  int Text(const std::string& text, int layer, double x, double y) {
    return host_.AddObject(host_.MakeTextObject(HostCoord(kX + x, kY + y), text, 0, 1, 1.5, 0, "M", layer));
  }

  // The block covers 20 m north by 40 m east; 105/1 is its western half and 105/2 its eastern
  // half. The road runs along the southern edge, from 10 m south up to 0. Parcels and road only
  // share edges, so the building is the one object that crosses a boundary. Changing a size or
  // position here changes the counts and areas expected by the first test.
  void DrawProject() {
    Area("105", ada_, Rect(0, 0, 40, 20));
    p1_ = Area("105/1", parsel_, Rect(0, 0, 20, 20));
    p2_ = Area("105/2", parsel_, Rect(0, 20, 20, 20));
    Area("Atatürk Caddesi", yol_, Rect(-10, -10, 60, 10));
    // Building of 105/1 reaching 0.5 m into the road and 1 m into 105/2.
    Area("105/1/A", yapi_, Rect(-0.5, 5, 16, 10));
    Text("Ali Veli", malik_, 10, 10);
    Text("Ayşe Yılmaz", malik_, 12, 12);  // the second owner text is not taken
    Text("Arsa", nitelik_, 10, 30);
    // The two old numbers cover both forms: a plain "45" is stored in brackets as "(45)", while
    // "45^" is stored as it stands.
    Text("45", eski_, 5, 5);
    Text("45^", eski_, 5, 25);
    // Tag and key are set only so that the read has something to clear on a line inside a parcel.
    HostObject wall = host_.MakeLineObject(HostCoord(kX + 2, kY + 2), HostCoord(kX + 4, kY + 2), detay_, 0, 0);
    wall.SetTag("105");
    wall.SetGisKey("in");
    wall_ = host_.AddObject(wall);
    // This point sits exactly on the corner of 105/1 and is still expected to count as inside it.
    host_.AddObject(host_.MakePointObject(HostCoord(kX, kY), "105001", "", detay_));
    host_.AddObject(host_.MakePointObject(HostCoord(kX + 3, kY + 3), "77", "", eski_));
  }

  // Opens the workspace on the fixture's host, log and database. EXPECT is used because ASSERT
  // returns without a value and would not compile in a function that returns one. The caller owns
  // the workspace, and as a local of the test it is gone before the members it refers to.
  std::unique_ptr<app::Workspace> OpenWorkspace() {
    auto ws = std::make_unique<app::Workspace>(host_, ui_, db_path_, app::Secret());
    EXPECT_TRUE(ws->Open()) << (ui_.Errors().empty() ? "" : ui_.Errors().back());
    return ws;
  }

  // Members are destroyed in reverse order, so the directory holding the database outlasts the
  // host and the log.
  testing::TempDir dir_;
  cadhost::CadHost host_;
  app::RecordingUiPort ui_;
  std::string db_path_;
  int ada_ = 0, parsel_ = 0, yapi_ = 0, yol_ = 0, malik_ = 0, nitelik_ = 0, eski_ = 0, detay_ = 0;
  // Object indices set by DrawProject; they stay 0 in tests that draw their own objects.
  int p1_ = 0, p2_ = 0, wall_ = 0;
};

TEST_F(ReadDrawingTest, FillsBlocksParcelsBuildingsAndOverlaps) {
  DrawProject();
  auto ws = OpenWorkspace();
  const ReadSummary summary = ReadDrawing(*ws);
  EXPECT_EQ(summary.blocks, 1);
  EXPECT_EQ(summary.parcels, 2);
  EXPECT_EQ(summary.buildings, 1);
  EXPECT_TRUE(ws->DrawingRead());
  EXPECT_EQ(ws->adalistbox().Count(), 1);
  EXPECT_EQ(ui_.LogLines().back(), "Geometriler Yazıldı");

  db::Database& database = ws->Database();
  db::Statement parcel = database.Prepare("SELECT * FROM ParselGeo WHERE ADI = ?1");
  parcel.BindAll("105/1");
  ASSERT_TRUE(parcel.Step());
  EXPECT_EQ(parcel.Text("ADA"), "105");
  EXPECT_EQ(parcel.Text("PARSEL"), "1");
  EXPECT_NEAR(parcel.Double("ALAN"), 400.0, 1e-6);
  EXPECT_EQ(parcel.Int("ALANNOKTA"), 4);
  EXPECT_NEAR(parcel.Double("MINKENAR"), 20.0, 1e-9);
  EXPECT_EQ(parcel.Int("OBJPOS"), p1_);
  EXPECT_NEAR(parcel.Double("bboxalan"), 400.0, 1e-6);
  EXPECT_EQ(parcel.Text("MALIK"), "Ali Veli");
  EXPECT_EQ(parcel.Text("EPARSELNO"), "(45)");
  // Points of every interior layer count, the old-number point too; the
  // building counts as an outline inside only when it lies wholly inside.
  EXPECT_EQ(parcel.Int("noktasay"), 2);
  // The wall is the only line. The three texts are both owner names and the old number: the second
  // owner is left out of MALIK but is still counted here.
  EXPECT_EQ(parcel.Int("linesay"), 1);
  EXPECT_EQ(parcel.Int("yazisay"), 3);
  EXPECT_EQ(parcel.Int("yapisay"), 1);  // the parcel itself lies on a sketch layer
  // The sum of the four counts above: 2 points, 1 line, 3 texts and 1 outline. The building adds
  // nothing, as it reaches 0.5 m south and 1 m east of the parcel.
  EXPECT_EQ(parcel.Int("kroki"), 7);
  // Binding again restarts the same query for the other parcel.
  parcel.BindAll("105/2");
  ASSERT_TRUE(parcel.Step());
  EXPECT_EQ(parcel.Text("NITELIK"), "Arsa");
  EXPECT_EQ(parcel.Text("EPARSELNO"), "45^");

  // Overlaps with the road and the neighbouring parcel, not with its own.
  std::map<std::string, double> overlaps;
  db::Statement rows = database.Prepare("SELECT OVRALANADI, OVERM, OVRALANTBK FROM binatecavuz");
  while (rows.Step()) overlaps[rows.Text(0)] = rows.Double(1);
  // The building spans -0.5 to 9.5 m north and 5 to 21 m east. In the road lies 0.5 x 16 = 8.0
  // square metres; in 105/2 lies 9.5 x 1 = 9.5, because the half metre south of 0 belongs to the
  // road.
  EXPECT_EQ(overlaps, (std::map<std::string, double>{{"Atatürk Caddesi", 8.0}, {"105/2", 9.5}}));

  // The line inside the parcel lost its tag and class, in the drawing.
  EXPECT_EQ(summary.lines_cleared, 1);
  EXPECT_TRUE(host_.ReadObject(wall_).Tag().empty());
  EXPECT_TRUE(host_.ReadObject(wall_).GisKey().empty());
  EXPECT_EQ(database.QueryValue("SELECT count(*) FROM tblListeKomsuAd"), db::Value(std::int64_t{1}));
}

// The list may hold a name more than once (no key keeps a name out), so a
// read must itself add only the names the list does not hold yet.
TEST_F(ReadDrawingTest, ReadingAgainAddsEveryNeighbourNameOnlyOnce) {
  DrawProject();
  auto ws = OpenWorkspace();
  const ReadSummary first = ReadDrawing(*ws);
  EXPECT_EQ(first.neighbour_names, 1);
  const ReadSummary second = ReadDrawing(*ws);
  // The road is the only neighbour. The second read finds its name already listed, so it reports 0
  // new names and the table keeps one row.
  EXPECT_EQ(second.neighbour_names, 0);
  EXPECT_EQ(ws->Database().QueryValue("SELECT count(*) FROM tblListeKomsuAd"), db::Value(std::int64_t{1}));
}

// Each name here breaks a different rule: a parcel needs a block and a parcel part, a building
// needs three parts. The outline without vertices is passed over without a log line and is not
// counted as failed.
TEST_F(ReadDrawingTest, FaultyNamesAreLoggedWithWhereTheObjectIsAndSkipped) {
  host_.AddObject(host_.MakePolylineObject("boş", 1, parsel_, 0, 0, HostPolyline({}, true)));  // no vertices
  const int twelve = Area("12", parsel_, Rect(100, 100, 5, 5));
  const int no_parcel = Area("105/", parsel_, Rect(110, 100, 5, 5));
  // No name at all, corner 0 between hundredths.
  const int nameless = Area("", parsel_, Rect(140.456, 100.004, 5, 5));
  Area("105/12/3", parsel_, Rect(120, 100, 5, 5));
  Area("105/9", yapi_, Rect(130, 100, 5, 5));  // a building name of two parts
  auto ws = OpenWorkspace();
  const std::size_t before = ui_.LogLines().size();
  const ReadSummary summary = ReadDrawing(*ws);
  // Keeps only what the read logged, leaving out anything written while the workspace opened.
  std::vector<std::string> lines(ui_.LogLines().begin() + static_cast<long>(before), ui_.LogLines().end());
  const auto at = [](int index, const char* position) {
    return " (Tabaka: PARSEL, Obje No: " + std::to_string(index) + ", " + position + ")";
  };
  // The whole list is compared, so order and absence matter too. Positions are those of corner 0,
  // rounded to hundredths: 140.456 gives 4500140.46 and 100.004 gives 500100.00. The building's
  // line carries no position.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Proje bilgileri okunuyor...",
                       "12 Adlı obje Hatalı" + at(twelve, "X: 4500100.00, Y: 500100.00"),
                       "105/ Adlı obje Hatalı" + at(no_parcel, "X: 4500110.00, Y: 500100.00"),
                       " Adlı obje Hatalı" + at(nameless, "X: 4500140.46, Y: 500100.00"),
                       "YAPI__Tabakasındaki 105/9__ adlı obje hatalı!!!",
                       "Geometriler Yazıldı",
                   }));
  EXPECT_EQ(summary.parcels, 1);
  // The three bad parcel names and the building 105/9.
  EXPECT_EQ(summary.failed_objects, 4);
  // A name is split at its first slash only, so 105/12/3 is parcel 12/3 of block 105.
  EXPECT_EQ(ws->Database().QueryValue("SELECT PARSEL FROM ParselGeo"), db::Value(std::string("12/3")));
}

// Outlines beyond ±1e8 m are faulty objects; every drawing in a grid,
// local coordinates and zone-prefixed eastings included, stays within.
TEST_F(ReadDrawingTest, OutlinesWithACoordinateOutOfRangeAreFaultyObjects) {
  struct RangeCase {
    const char* name;  // of the object drawn
    int layer;
    HostPolyline outer;
    std::vector<HostPolyline> holes;
    bool faulty;
  };
  // Takes the ring by value, so one corner of a copy is moved and the others stay at ordinary
  // coordinates.
  const auto with_vertex = [](HostPolyline ring, int i, double x, double y) {
    ring.SetVertex(i, HostCoord(x, y));
    return ring;
  };
  // Uses absolute coordinates, unlike Rect, which adds the origin.
  const auto square_at = [](double x, double y) {
    return HostPolyline({HostCoord(x, y), HostCoord(x, y + 10), HostCoord(x + 10, y + 10), HostCoord(x + 10, y)}, true);
  };
  // One bad vertex is enough, whether in the outer ring, in a hole, in a block or in a building.
  // The limit itself is allowed: 107/3 reaches exactly 1e8 north and -1e8 east.
  const std::vector<RangeCase> cases = {
      {"105/1", parsel_, with_vertex(Rect(0, 0, 20, 20), 2, kX + 20, 1e300), {}, true},
      {"105/2", parsel_, with_vertex(Rect(0, 40, 20, 20), 0, -2e8, kY + 40), {}, true},
      {"105/3", parsel_, Rect(0, 80, 20, 20), {with_vertex(Rect(5, 85, 5, 5), 1, kX + 5, -1e300)}, true},
      {"106", ada_, with_vertex(Rect(0, 120, 20, 20), 3, 1e300, 1e300), {}, true},
      {"105/1/A", yapi_, with_vertex(Rect(2, 2, 5, 5), 1, kX + 2, 1.5e8), {}, true},
      {"107/1", parsel_, square_at(-50, -50), {}, false},           // a local grid around 0
      {"107/2", parsel_, square_at(4500000, 35500000), {}, false},  // the zone before the easting
      {"107/3", parsel_, square_at(1e8 - 10, -1e8), {}, false},     // at the limit
      {"107", ada_, square_at(-50, -50), {}, false},
  };
  // Keyed by name, so every case needs a name of its own.
  std::map<std::string, int> index;
  for (const RangeCase& c : cases) {
    HostObject area = host_.MakePolylineObject(c.name, 1, c.layer, 0, 0, c.outer);
    area.SetComplexPolygon(HostComplexPoly({c.outer}, c.holes));
    index[c.name] = host_.AddObject(area);
  }
  auto ws = OpenWorkspace();
  const ReadSummary summary = ReadDrawing(*ws);
  db::Database& database = ws->Database();
  int faulty = 0;
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const bool block = c.layer == ada_;
    db::Statement row = database.Prepare(block ? "SELECT count(*) FROM ada WHERE adi = ?1"
                                               : "SELECT count(*) FROM ParselGeo WHERE ADI = ?1");
    row.BindAll(c.name);
    ASSERT_TRUE(row.Step());
    // Buildings have no row in either table queried here; the empty yapi table is checked after
    // the loop.
    if (c.layer != yapi_) {
      EXPECT_EQ(row.Int(0), c.faulty ? 0 : 1);
    }
    const std::string layer = host_.Layers().LayerAt(c.layer).Name();
    const std::string start = layer + "__Tabakasındaki " + c.name + "__ adlı obje hatalı!!! Koordinat aralık dışında";
    const std::string handle = "(Tabaka: " + layer + ", Obje No: " + std::to_string(index[c.name]);
    bool logged = false;
    for (const std::string& line : ui_.LogLines()) {
      logged = logged || (line.starts_with(start) && line.find(handle) != std::string::npos);
    }
    EXPECT_EQ(logged, c.faulty);
    faulty += c.faulty ? 1 : 0;
  }
  // Five of the nine cases, each counted once.
  EXPECT_EQ(summary.failed_objects, faulty);
  EXPECT_EQ(summary.buildings, 0);
  EXPECT_EQ(database.QueryValue("SELECT count(*) FROM yapi"), db::Value(std::int64_t{0}));
  // The whole line: the vertex out of range, then the place to look, at
  // the first vertex within the range.
  const std::string expected =
      "PARSEL__Tabakasındaki 105/1__ adlı obje hatalı!!! Koordinat aralık dışında (X: "
      "4500020.00, Y: 1e+300) (Tabaka: PARSEL, Obje No: " +
      std::to_string(index["105/1"]) + ", X: 4500000.00, Y: 500000.00)";
  EXPECT_NE(std::find(ui_.LogLines().begin(), ui_.LogLines().end(), expected), ui_.LogLines().end());
  // No absurd figure reached the tables.
  EXPECT_LT(std::get<double>(database.QueryValue("SELECT max(ALAN) FROM ParselGeo")), 1e3);
}

TEST_F(ReadDrawingTest, TinyOverlapsAreRoundedAway) {
  Area("105/1", parsel_, Rect(0, 0, 20, 20));
  Area("Yol", yol_, Rect(-10, 0, 20, 10));
  struct Case {
    double depth;  // how far the 1 m wide building reaches into the road
    int rows;
    double overm;
  };
  // The buildings are 1 m wide, so the overlap area equals the depth: 0.004 rounds to 0.00 and
  // gets no row, 0.006 rounds to 0.01 and gets one. The road must stay the only area they reach
  // outside their own parcel.
  const Case cases[] = {{0.004, 0, 0}, {0.006, 1, 0.01}};
  int n = 0;
  for (const Case& c : cases) {
    ++n;
    // The step of 3 m puts the buildings at 5 to 6 and 8 to 9 m east, apart from each other and
    // within the road's 0 to 20 m.
    Area("105/1/" + std::to_string(n), yapi_, Rect(-c.depth, 2 + 3 * n, 1, 5));
  }
  auto ws = OpenWorkspace();
  ReadDrawing(*ws);
  db::Statement rows = ws->Database().Prepare("SELECT BINAADI, OVERM FROM binatecavuz ORDER BY BINAADI");
  ASSERT_TRUE(rows.Step());
  EXPECT_EQ(rows.Text(0), "105/1/2");
  EXPECT_NEAR(rows.Double(1), 0.01, 1e-12);
  EXPECT_FALSE(rows.Step());
}

// A parcel of many vertices is asked through its edge index which
// buildings in its box lie wholly outside it; those reaching into it or
// standing in it are measured as any.
TEST_F(ReadDrawingTest, BuildingsNearAParcelOfManyVerticesOverlapItAsMeasured) {
  // An L of 6,000 vertices: its box holds the notch, where building A
  // stands outside it; B reaches 2 m into it, C stands in it.
  const auto at = [](double north, double east) { return HostCoord(kX + north, kY + east); };
  // The L fills 0 to 20 m north by 0 to 20 m east, and 10 to 20 m north by 20 to 40 m east. The
  // notch is the rest of its box: 0 to 10 m north, 20 to 40 m east.
  const std::vector<HostCoord> corners = {at(0, 0), at(20, 0), at(20, 40), at(10, 40), at(10, 20), at(0, 20)};
  std::vector<HostCoord> l_shape;
  for (std::size_t side = 0; side < corners.size(); ++side) {
    const HostCoord& a = corners[side];
    const HostCoord& b = corners[(side + 1) % corners.size()];
    // k stops at 999 because the end of a side is the first vertex of the next; six sides of 1000
    // give 6,000 vertices without duplicates.
    for (int k = 0; k < 1000; ++k) {
      l_shape.emplace_back(a.X() + (b.X() - a.X()) * k / 1000, a.Y() + (b.Y() - a.Y()) * k / 1000);
    }
  }
  Area("105/2", parsel_, HostPolyline(l_shape, true));
  const auto box = [&](double n0, double e0, double n1, double e1) {
    return HostPolyline({at(n0, e0), at(n1, e0), at(n1, e1), at(n0, e1)}, true);
  };
  Area("105/1/A", yapi_, box(2, 25, 6, 30));
  Area("105/1/B", yapi_, box(8, 32, 12, 35));
  Area("105/1/C", yapi_, box(12, 5, 16, 8));
  auto ws = OpenWorkspace();
  ReadDrawing(*ws);
  db::Statement rows =
      ws->Database().Prepare("SELECT BINAADI, OVERM FROM binatecavuz WHERE OVRALANADI = '105/2' ORDER BY BINAADI");
  std::vector<std::pair<std::string, double>> found;
  while (rows.Step()) found.emplace_back(rows.Text(0), rows.Double(1));
  // B spans 8 to 12 m north and only the part above 10 is in the L: 2 x 3 = 6. C lies wholly in
  // it: 4 x 3 = 12. A must give no row although it is inside the box.
  EXPECT_EQ(found, (std::vector<std::pair<std::string, double>>{{"105/1/B", 6.0}, {"105/1/C", 12.0}}));
}

TEST_F(ReadDrawingTest, EmptyDrawingEmptiesTheTables) {
  DrawProject();
  auto ws = OpenWorkspace();
  ReadDrawing(*ws);
  // A name that no object carries, with a display name that differs from it, to show that a read
  // leaves both alone.
  ws->Database().Exec("INSERT INTO tblListeKomsuAd VALUES ('Eski Yol', 'Eski Yol Sokak')");
  host_.NewDocument();  // an empty drawing with the same layers missing
  for (const char* layer : {"ADA", "PARSEL", "YOL"}) host_.Layers().AddLayer(layer, 1);
  const std::size_t before = ui_.LogLines().size();
  const ReadSummary summary = ReadDrawing(*ws);
  EXPECT_EQ(summary.parcels, 0);
  EXPECT_EQ(ws->Database().QueryValue("SELECT count(*) FROM ParselGeo"), db::Value(std::int64_t{0}));
  EXPECT_EQ(ws->Database().QueryValue("SELECT count(*) FROM ada"), db::Value(std::int64_t{0}));
  // Only the opening and closing lines: roles that point at layers now absent from the drawing are
  // not reported.
  EXPECT_EQ(ui_.LogLines().size() - before, 2u);
  // Neighbour names accumulate; display names stay.
  EXPECT_EQ(ws->Database().QueryValue("SELECT KOMSU_RAPOR_ADI FROM tblListeKomsuAd WHERE KOMSU_ADI = 'Eski Yol'"),
            db::Value(std::string("Eski Yol Sokak")));
}

TEST_F(ReadDrawingTest, AFailureOutsideTheObjectGuardsKeepsThePreviousRows) {
  DrawProject();
  auto ws = OpenWorkspace();
  ReadDrawing(*ws);
  // With this table gone the read fails with a DbError that reaches the caller, unlike a faulty
  // object, which is logged and skipped. Both parcels of the first read must still be there, so
  // nothing the failed read deleted may remain deleted.
  ws->Database().Exec("DROP TABLE parselkume");  // the emptying step fails now
  EXPECT_THROW(ReadDrawing(*ws), db::DbError);
  EXPECT_EQ(ws->Database().QueryValue("SELECT count(*) FROM ParselGeo"), db::Value(std::int64_t{2}));
}

// The figures of the sample project against shapely on the same geometry.
TEST(ReadDrawingOracle, SampleFiguresAgreeWithShapely) {
  testing::TempDir dir;
  cadhost::CadHost host;
  host.NewDocument();
  sample::SampleOptions options;
  options.blocks = 3;
  options.seed = 11;
  const sample::SampleReport report = sample::GenerateSample(host, options);
  const std::string dxf = dir.File("sample.dxf");
  // Saved so that the script measures the same geometry the read takes from the host.
  host.SaveDrawingAs(dxf);

  const std::string db_path = dir.File("proje.kdb");
  db::CreateProjectDatabase(db_path, "");
  {
    db::Database database(db_path, "");
    const auto role = [&](const std::string& word, const char* flag) {
      // The layer names come from the generator's report, so this test does not fix them itself.
      db::EditRoleRow(database, 1, report.roles.at(word), {{flag, true}}, std::nullopt);
    };
    role("block", "ADA_ALAN");
    role("parcel", "PARSEL_ALAN");
    role("building_registered", "YAPI_TESCILLI_ALAN");
    role("building_unregistered", "YAPI_TESCILSIZ_ALAN");
    role("building_ruined", "YAPI_YIKIK_ALAN");
    role("road", "KOMSU_ALAN");
    role("owner", "MALIK");
    role("land_use", "NITELIK");
  }
  app::RecordingUiPort ui;
  app::Workspace ws(host, ui, db_path, app::Secret());
  ASSERT_TRUE(ws.Open());
  const ReadSummary summary = ReadDrawing(ws);
  EXPECT_EQ(summary.parcels, report.parcels);
  EXPECT_EQ(summary.failed_objects, 0);

  const std::string ours = dir.File("ours.tsv");
  {
    // The inner block closes the file, and so flushes it, before the script reads it.
    std::ofstream out(ours);
    db::Statement rows = ws.Database().Prepare(
        "SELECT ADI, ALAN, bboxalan, bboxcll, bboxcur, MINKENAR, MAXKENAR, ALANNOKTA FROM ParselGeo");
    while (rows.Step()) {
      // The default of 6 digits would write 1234.567 as 1234.57 and hide small differences. The
      // setting stays on the stream, so it applies to the overlap lines as well.
      out.precision(12);
      out << rows.Text(0);
      for (int c = 1; c < 8; ++c) out << '\t' << rows.Double(c);
      out << '\n';
    }
    // These lines start with the word "overlap", which tells them apart from the parcel lines in
    // the same file.
    db::Statement overlaps = ws.Database().Prepare("SELECT BINAADI, OVRALANADI, OVERM FROM binatecavuz");
    while (overlaps.Step())
      out << "overlap\t" << overlaps.Text(0) << '\t' << overlaps.Text(1) << '\t' << overlaps.Double(2) << '\n';
  }
  const auto result =
      testing::Run(testing::Python() + " " + testing::ShellQuote(testing::SourcePath("tests/reading/read_oracle.py")) +
                   " " + testing::ShellQuote(dxf) + " " + testing::ShellQuote(ours));
  // The script's exit code is the verdict; its output is shown when the figures differ.
  EXPECT_EQ(result.exit_code, 0) << result.output;
}

}  // namespace
}  // namespace kroki::reading
