// "Kontrol": the order of the checks, their log, the switch of the points
// check and the guard around them.
#include "checks/run_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "checks_fixture.h"
#include "db/queries.h"

namespace kroki::checks::testing {
namespace {

// Block 105 with two parcels that overlap by 10 m², a corner of 105/2
// without a point, and a pipe across both parcels on the listed layer.
class RunChecksTest : public ChecksTest {
 protected:
  // The parcels share the strip from y = 15 to 16, which is 20 m by 1 m, so 20 m². Only the parcel
  // corners that are not also block corners need points of their own: 1 and 2 of the first, 0 and
  // 3 of the second. With those, every corner has a point. The line at x = 10 runs past both ends
  // of the block and so crosses each parcel once.
  void DrawProject() {
    const HostPolyline block = Box(0, 0, 20, 30);
    Block("105", block);
    PointsAtCorners(block, "10500");
    const HostPolyline first = Box(0, 0, 20, 16);
    const HostPolyline second = Box(0, 15, 20, 15);
    first_ = Parcel("105/1", first);
    second_ = Parcel("105/2", second);
    Point("105011", first.Vertex(1));
    Point("105012", first.Vertex(2));
    Point("105021", second.Vertex(0));
    Point("105022", second.Vertex(3));
    host_.AddObject(host_.MakeLineObject(At(10, -5), At(10, 35), Layer(kListedLayer), 0, 0.0));
  }
  // Object indices of the two parcels, valid only after DrawProject().
  int first_ = -1;
  int second_ = -1;
};

TEST_F(RunChecksTest, FillsTheFourListsAndLogsEachStep) {
  DrawProject();
  const ChecksResult result = Run();
  EXPECT_EQ(result.area_blocks, 1);
  EXPECT_EQ(result.overlapping_rows, 1);
  EXPECT_EQ(result.point_error_rows, 0);
  EXPECT_EQ(result.listed_layer_rows, 2);
  // Points are counted once for each area whose corner they are, so the 8 points drawn give 12
  // rows: 4 for the block and 4 for each parcel.
  EXPECT_EQ(result.parcel_points, 4 + 4 + 4);

  const std::vector<std::string>& log = ui_.LogLines();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "Kontrol");
  EXPECT_TRUE(std::regex_match(log[1], std::regex(R"(BAŞLANGIÇ:\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)"))) << log[1];
  // Picks the known steps out of the log in the order they were written. Matching by prefix allows
  // for text that varies after it, and a step logged twice would appear twice and fail the
  // comparison.
  std::vector<std::string> steps;
  for (const std::string& line : log) {
    for (const char* step : {"Nokta Kontrolleri Yapılıyor...", "Proje bilgileri okunuyor...", "Geometriler Yazıldı",
                             "Parsel noktaları yazıldı__", "Ada içi diğer noktalar yazıldı__"}) {
      if (line.starts_with(step)) steps.push_back(step);
    }
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"Nokta Kontrolleri Yapılıyor...", "Proje bilgileri okunuyor...",
                                             "Geometriler Yazıldı", "Parsel noktaları yazıldı__",
                                             "Ada içi diğer noktalar yazıldı__"}));
  EXPECT_FALSE(ui_.Busy());
  EXPECT_TRUE(ui_.Errors().empty());
}

TEST_F(RunChecksTest, TheAreaCheckComparesTheBlockWithItsParcels) {
  DrawProject();
  Run();
  const std::vector<db::AlanKontrolRow> rows = db::ReadAlanKontrol(Workspace().Database());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].ada, "105");
  // The block has 20 × 30 = 600 m² and the parcels 320 + 300 = 620 m². The difference is block
  // minus parcels, so an overlap makes it negative.
  EXPECT_DOUBLE_EQ(rows[0].ada_alan, 600.0);
  EXPECT_DOUBLE_EQ(rows[0].top_parsel_alan, 620.0);
  EXPECT_DOUBLE_EQ(rows[0].fark, -20.0);
  EXPECT_EQ(rows[0].parsel_say, 2);
}

TEST_F(RunChecksTest, WithThePointsCheckOffItsListsKeepWhatTheyHeld) {
  DrawProject();
  Run();
  const std::vector<Row> points_before = Rows("SELECT * FROM PARSEL_NOKTA ORDER BY ID");
  // Lose a corner point and move a parcel off its neighbour.
  {
    // The first object of the scan has to be 105000 at the origin, since the last expectation
    // names corner 0 of the block and of 105/1.
    host::HostScan scan = host_.BeginScan(std::nullopt, {Layer(kPointLayer)}, {host::kTypePoint});
    HostObject point;
    ASSERT_TRUE(scan.NextObject(point));
    host_.DeleteObject(scan.CurrentIndex());
  }
  // The index is used after an object was deleted, so this relies on a deletion leaving the other
  // indices as they were. The new ring starts at y = 16, where 105011 and 105012 already lie, so
  // the move removes the overlap without leaving a corner bare.
  HostObject second = host_.ReadObject(second_);
  second.SetComplexPolygon(HostComplexPoly({Box(0, 16, 20, 14)}, {}));
  host_.ReplaceObject(second_, second);

  const ChecksResult result = Run(false);
  EXPECT_EQ(result.overlapping_rows, 0);  // the overlap list is always made anew
  // This zero is the result of the first run, not a fresh finding: the deleted point already
  // leaves two corners bare, as the run with the points check on shows.
  EXPECT_EQ(result.point_error_rows, 0);
  EXPECT_EQ(Rows("SELECT * FROM PARSEL_NOKTA ORDER BY ID"), points_before);
  EXPECT_TRUE(Logged("Nokta Kontrolleri Yapılıyor..."));

  // The lost point was a corner of the block and of 105/1.
  const ChecksResult with_points = Run(true);
  EXPECT_EQ(with_points.point_error_rows, 2);
  std::vector<std::string> corners;
  for (const Row& row : Rows("SELECT PARSEL1, NoktaNo FROM NKontrolList ORDER BY ID")) {
    corners.push_back(row.at("PARSEL1") + " " + row.at("NoktaNo"));
  }
  EXPECT_EQ(corners, (std::vector<std::string>{"105 0", "105/1 0"}));
}

// A row trigger fires only for rows that are really deleted, so a row is planted first; emptying a
// bare table would not fail. The failure comes after the overlap list is filled and before the
// listed layers are checked.
TEST_F(RunChecksTest, AFailureBeforeTheListedLayersIsLoggedAndTheListedLayersAreStillChecked) {
  DrawProject();
  Open();
  // The point list cannot be emptied.
  Workspace().Database().Exec(
      "INSERT INTO NKontrolList (HATATIP) VALUES ('eski');"
      "CREATE TRIGGER kept BEFORE DELETE ON NKontrolList BEGIN SELECT RAISE(ABORT, 'kilitli'); END;");
  Run();
  bool logged = false;
  for (const std::string& line : ui_.LogLines())
    logged = logged || (line.starts_with("Hata:105/2") && line.find("kilitli") != std::string::npos);
  EXPECT_TRUE(logged) << ::testing::PrintToString(ui_.LogLines());
  // The pipe's two rows, one for each parcel, show that the listed layers were checked after the
  // failure.
  EXPECT_EQ(Rows("SELECT * FROM ParselCakisan").size(), 2u);
  EXPECT_EQ(Rows("SELECT * FROM AKontrolList").size(), 1u);  // what was done before the failure stays
  EXPECT_FALSE(ui_.Busy());
}

TEST_F(RunChecksTest, MissingPointLayersStopOnlyThePointsCheck) {
  SetRole(kPointLayer, "NOKTANO", false);
  SetRole(kOtherPointLayer, "NOKTANO", false);
  DrawProject();
  const ChecksResult result = Run();
  EXPECT_EQ(result.overlapping_rows, 1);
  EXPECT_EQ(result.listed_layer_rows, 2);
  // Zero here means that no corner was examined, not that all were in order.
  EXPECT_EQ(result.point_error_rows, 0);
  const std::vector<std::string>& boxes = ui_.Informations();
  EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "Nokta Tabakaları işaretlenmemiş. Lütfen işaretleyiniz.!!!"), 1);
}

TEST_F(RunChecksTest, TheErrorRowsLeadBackToTheirObjects) {
  DrawProject();
  Point("x", At(100, 100));
  HostObject first = host_.ReadObject(first_);
  Run();
  // The aliases NAME and POS give the queries the same shape, so one loop can check that each
  // stored position is the index of the object whose name stands beside it.
  for (const char* sql : {"SELECT PARSEL1 AS NAME, PARSEL1Pos AS POS FROM AKontrolList",
                          "SELECT PARSEL2 AS NAME, PARSEL2Pos AS POS FROM AKontrolList",
                          "SELECT PARSEL1 AS NAME, PARSEL1Pos AS POS FROM NKontrolList",
                          "SELECT PARSEL AS NAME, PARSELPos AS POS FROM ParselCakisan"}) {
    for (const Row& row : Rows(sql)) {
      EXPECT_EQ(host_.ReadObject(std::stoi(row.at("POS"))).Name(), row.at("NAME")) << sql;
    }
  }
  EXPECT_EQ(first.Name(), "105/1");
}

}  // namespace
}  // namespace kroki::checks::testing
