// The corners of parcels and blocks: the points found, the corners without
// one, doubled vertices and the easement corners.
#include "checks/parcel_points.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "checks_fixture.h"

namespace kroki::checks::testing {
namespace {

// These repeat the HATATIP texts as the check writes them, so a changed letter or full stop in the
// check's wording makes the comparisons below fail.
constexpr const char* kNoPoint = "Parsel Köşesinde Nokta Yok";
constexpr const char* kDoubled = "Parsel Köşesinde çift kırık var.";

// One distance between a point and corner 0, with the verdict expected for it. The name becomes
// part of the test's name, so it must be unique and hold only letters, digits and underscores.
struct ToleranceCase {
  const char* name;
  double offset;  // of the point from corner 0, along X, m
  bool found;
};

// GoogleTest finds this overload through argument-dependent lookup, so it must stay in the
// namespace of ToleranceCase. Without it a failing case would be printed as the raw bytes of the
// struct.
void PrintTo(const ToleranceCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only GetParam(). TestWithParam would bring in a second ::testing::Test
// base beside the one that ChecksTest already has.
class CornerPoints : public ChecksTest, public ::testing::WithParamInterface<ToleranceCase> {};

// The distance is rounded to the millimetre before it is compared with 0.01 m. So 0.0094 becomes
// 0.009 and counts, while 0.0096 becomes 0.010 and does not, although both are below a centimetre
// unrounded.
TEST_P(CornerPoints, CountWhenTheirRoundedDistanceIsBelowACentimetre) {
  const HostPolyline ring = Box(0, 0, 10, 10);
  const int parcel = Parcel("105/1", ring);
  // Corner 0 is left out here, so the point placed next is the only candidate for it. Its name,
  // 105009, follows no corner number, which lets the query below pick out its row alone.
  PointsAtCorners(ring, "10500", {0});
  const int point = Point("105009", At(GetParam().offset, 0));
  Open();
  CheckParcelPoints(Workspace());

  const std::vector<Row> found = Rows("SELECT * FROM PARSEL_NOKTA WHERE NoktaAdi = '105009'");
  const std::vector<Row> missing = Rows("SELECT * FROM NKontrolList WHERE HATATIP = 'Parsel Köşesinde Nokta Yok'");
  const std::vector<HostObject> marks = ObjectsOn("NOKTA_HATA", host::kTypeCircle);
  if (GetParam().found) {
    ASSERT_EQ(found.size(), 1u);
    // The row holds the corner's coordinates, not the point's.
    EXPECT_DOUBLE_EQ(std::stod(found[0].at("x")), kX);
    EXPECT_DOUBLE_EQ(std::stod(found[0].at("y")), kY);
    EXPECT_EQ(host_.ReadObject(point).Tag(), "PARSELNOKTA");
    EXPECT_TRUE(missing.empty());
    EXPECT_TRUE(marks.empty());
  } else {
    // A corner without a point leaves traces in three places: a row in NKontrolList, a log line
    // and a circle of radius 2 on NOKTA_HATA. The circle is centred on the corner, not on the
    // point that was too far away, and that point stays untagged.
    EXPECT_TRUE(found.empty());
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].at("PARSEL1"), "105/1");
    EXPECT_EQ(missing[0].at("PARSEL1Pos"), std::to_string(parcel));
    EXPECT_EQ(missing[0].at("NoktaNo"), "0");
    EXPECT_TRUE(Logged(" DİKKAT: 105/1 PARSELİN 0 KÖŞESİNDE NOKTA BULUNAMADI..!!!"));
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].Point1(), At(0, 0));
    EXPECT_DOUBLE_EQ(marks[0].Radius(), 2.0);
    EXPECT_EQ(host_.ReadObject(point).Tag(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Offsets, CornerPoints,
                         ::testing::Values(ToleranceCase{"OnTheCorner", 0.0, true},
                                           ToleranceCase{"NineAndFourTenthsMillimetresAway", 0.0094, true},
                                           ToleranceCase{"NineAndSixTenthsMillimetresAway", 0.0096, false},
                                           ToleranceCase{"FourCentimetresAway", 0.04, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChecksTest, EveryCornerRecordsItsPointsWithTheSideThatStartsThereAndTheLastSideIsZero) {
  // The sizes have more than two decimals so that the rounding of CEPHE shows: 12.3456 is recorded
  // as 12.35 and 7.891 as 7.89. Box runs from the origin up its height first, so side 0 is the
  // height and side 1 the width.
  const HostPolyline ring = Box(0, 0, 7.891, 12.3456);
  const int parcel = Parcel("105/1", ring);
  PointsAtCorners(ring, "10500");
  Point("1050-2", ring.Vertex(2), kOtherPointLayer);  // a second point on corner 2, on another layer
  Open();
  CheckParcelPoints(Workspace());

  const std::vector<Row> rows = Rows("SELECT * FROM PARSEL_NOKTA ORDER BY ID");
  ASSERT_EQ(rows.size(), 5u);
  // Rows follow the corners, and a corner with two points gives two rows. Both points of corner 2
  // therefore carry the same side, 12.35, and four corners make five rows. The closing side back
  // to corner 0 is not measured for this ring, which leaves 0 at corner 3.
  const std::vector<std::string> names = {"105000", "105001", "105002", "1050-2", "105003"};
  const std::vector<double> sides = {12.35, 7.89, 12.35, 12.35, 0.0};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].at("NoktaAdi"), names[i]);
    EXPECT_EQ(rows[i].at("ADA"), "105");
    EXPECT_EQ(rows[i].at("PARSEL"), "1");
    EXPECT_EQ(rows[i].at("Tip"), "1");
    EXPECT_DOUBLE_EQ(std::stod(rows[i].at("CEPHE")), sides[i]) << names[i];
    EXPECT_EQ(rows[i].at("TABAKA"), names[i] == "1050-2" ? kOtherPointLayer : kPointLayer);
  }
  EXPECT_TRUE(Rows("SELECT * FROM NKontrolList").empty());
  // Every point found is marked as a parcel point of its block.
  for (const HostObject& point : ObjectsOn(kPointLayer, host::kTypePoint)) {
    EXPECT_EQ(point.Tag(), "PARSELNOKTA");
    EXPECT_EQ(point.GisKey(), "105");
  }
  EXPECT_EQ(host_.ReadObject(parcel).Name(), "105/1");
}

// A block goes through the same corner check as a parcel, but its rows carry parcel number 0, and
// a problem row names it by the block number alone, without a slash.
TEST_F(ChecksTest, BlockCornersAreCheckedAsTheWholeBlock) {
  const HostPolyline ring = Box(0, 0, 20, 20);
  const int block = Block("105", ring);
  PointsAtCorners(ring, "10500", {3});
  Open();
  CheckParcelPoints(Workspace());
  const std::vector<Row> points = Rows("SELECT ADA, PARSEL FROM PARSEL_NOKTA");
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0].at("ADA"), "105");
  EXPECT_EQ(points[0].at("PARSEL"), "0");
  const std::vector<Row> missing = Rows("SELECT * FROM NKontrolList");
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing[0].at("PARSEL1"), "105");
  EXPECT_EQ(missing[0].at("PARSEL1Pos"), std::to_string(block));
  EXPECT_EQ(missing[0].at("NoktaNo"), "3");
}

TEST_F(ChecksTest, ADoubledVertexIsListedAtItsSecondCopyAndBothCopiesLookForAPoint) {
  // Vertices 2 and 3 coincide at (10, 10). The point names count from 1 over the four distinct
  // places, so they do not match the vertex numbers: 105003 lies on vertices 2 and 3, and 105004
  // on vertex 4.
  const HostPolyline ring = Ring({{0, 0}, {0, 10}, {10, 10}, {10, 10}, {10, 0}});
  const int parcel = Parcel("105/1", ring);
  Point("105001", At(0, 0));
  Point("105002", At(0, 10));
  Point("105003", At(10, 10));
  Point("105004", At(10, 0));
  Open();
  CheckParcelPoints(Workspace());

  const std::vector<Row> problems = Rows("SELECT * FROM NKontrolList");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].at("HATATIP"), kDoubled);
  EXPECT_EQ(problems[0].at("PARSEL1"), "105/1");
  EXPECT_EQ(problems[0].at("PARSEL1Pos"), std::to_string(parcel));
  EXPECT_EQ(problems[0].at("NoktaNo"), "3");
  // The one point is found from both copies and so is recorded twice. The ID order is the order of
  // the vertices: vertex 2 comes first with a side of length 0, then vertex 3 with the 10 m to
  // (10, 0).
  const std::vector<Row> doubled = Rows("SELECT CEPHE FROM PARSEL_NOKTA WHERE NoktaAdi = '105003' ORDER BY ID");
  ASSERT_EQ(doubled.size(), 2u);
  EXPECT_DOUBLE_EQ(std::stod(doubled[0].at("CEPHE")), 0.0);   // to its own copy
  EXPECT_DOUBLE_EQ(std::stod(doubled[1].at("CEPHE")), 10.0);  // on to the next corner
}

TEST_F(ChecksTest, ADoubledCornerWithoutAPointIsListedForBothCopies) {
  const HostPolyline ring = Ring({{0, 0}, {0, 10}, {10, 10}, {10, 10}, {10, 0}});
  Parcel("105/1", ring);
  Point("105001", At(0, 0));
  Point("105002", At(0, 10));
  Point("105004", At(10, 0));
  Open();
  CheckParcelPoints(Workspace());
  std::vector<std::string> problems;
  for (const Row& row : Rows("SELECT HATATIP, NoktaNo FROM NKontrolList ORDER BY ID")) {
    problems.push_back(row.at("HATATIP") + " " + row.at("NoktaNo"));
  }
  // Within a corner the doubling is reported before the missing point, so vertex 3 gives two rows
  // in this order. Vertex 2 gives only the missing point, because the doubling belongs to the
  // second copy.
  EXPECT_EQ(problems, (std::vector<std::string>{std::string(kNoPoint) + " 2", std::string(kDoubled) + " 3",
                                                std::string(kNoPoint) + " 3"}));
  // Three problem rows but two circles: only a missing point is marked in the drawing, a doubled
  // vertex is not.
  EXPECT_EQ(ObjectsOn("NOKTA_HATA", host::kTypeCircle).size(), 2u);
}

// A ring closed by repeating its first vertex, with or without its closed
// flag: the repeat is corner 0 again, looked at once, and the side from
// corner 3 is the closing one.
struct ClosingCase {
  const char* name;
  bool closed;  // the ring's closed flag
};

// Same role as the overload above: it gives a failing case its readable name.
void PrintTo(const ClosingCase& c, std::ostream* os) { *os << c.name; }

class RingClosing : public ChecksTest, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(RingClosing, TheFirstCornerIsOneCorner) {
  const ClosingCase& c = GetParam();
  // Builds the four corners of a box and then repeats the first as vertex 4, so the polyline has
  // five vertices for four corners. Only the closed flag differs between the two cases.
  const auto ring = [&](double x, double y) {
    std::vector<HostCoord> vertices = Box(x, y, 10, 10).Vertices();
    vertices.push_back(vertices.front());
    return HostPolyline(vertices, c.closed);
  };
  // 105/1 has no point at corner 0; 105/2 has a point on every corner.
  const HostPolyline without = ring(0, 0);
  Parcel("105/1", without);
  // Vertex 4 has to be skipped together with vertex 0, since they are the same place: a point put
  // on vertex 4 would fill the corner that this parcel is meant to lack.
  PointsAtCorners(without, "10510", {0, 4});
  const HostPolyline with = ring(0, 50);
  Parcel("105/2", with);
  // Skipping vertex 4 keeps a second point off corner 0, which would add a row there. The ring
  // lies 50 m along Y from the first, so neither parcel's points come near the other's corners.
  PointsAtCorners(with, "10520", {4});
  Open();
  CheckParcelPoints(Workspace());

  std::vector<std::string> problems;
  for (const Row& row : Rows("SELECT HATATIP, PARSEL1, NoktaNo FROM NKontrolList ORDER BY ID")) {
    problems.push_back(row.at("HATATIP") + " " + row.at("PARSEL1") + " " + row.at("NoktaNo"));
  }
  EXPECT_EQ(problems, (std::vector<std::string>{std::string(kNoPoint) + " 105/1 0"}));
  EXPECT_EQ(ObjectsOn("NOKTA_HATA", host::kTypeCircle).size(), 1u);
  EXPECT_TRUE(Logged(" DİKKAT: 105/1 PARSELİN 0 KÖŞESİNDE NOKTA BULUNAMADI..!!!"));
  EXPECT_FALSE(Logged(" DİKKAT: 105/1 PARSELİN 4 KÖŞESİNDE NOKTA BULUNAMADI..!!!"));

  std::vector<std::string> names;
  std::vector<double> sides;
  for (const Row& row : Rows("SELECT NoktaAdi, CEPHE FROM PARSEL_NOKTA WHERE PARSEL = '2' ORDER BY ID")) {
    names.push_back(row.at("NoktaAdi"));
    sides.push_back(std::stod(row.at("CEPHE")));
  }
  // Four names, not five: the repeated vertex gives no row of its own. It does serve as the end of
  // the side from corner 3, so that side measures 10, where a box without the repeat records 0.
  EXPECT_EQ(names, (std::vector<std::string>{"105200", "105201", "105202", "105203"}));
  EXPECT_EQ(sides, (std::vector<double>{10.0, 10.0, 10.0, 10.0}));
}

INSTANTIATE_TEST_SUITE_P(Rings, RingClosing,
                         ::testing::Values(ClosingCase{"ClosedByRepeatingItsFirstVertex", false},
                                           ClosingCase{"ClosedByItsFlagAndARepeat", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChecksTest, TheMarksOfAnEarlierCheckGoAwayWithTheirLayer) {
  const HostPolyline ring = Box(0, 0, 10, 10);
  Parcel("105/1", ring);
  PointsAtCorners(ring, "10500", {1});
  Open();
  CheckParcelPoints(Workspace());
  ASSERT_EQ(ObjectsOn("NOKTA_HATA").size(), 1u);
  // The missing point is supplied between the two checks, so the second one has nothing to mark. A
  // circle found after it could only be left over from the first.
  Point("105001", ring.Vertex(1));
  CheckParcelPoints(Workspace());
  EXPECT_GE(host_.Layers().IndexOf("NOKTA_HATA"), 0);
  EXPECT_TRUE(ObjectsOn("NOKTA_HATA").empty());
  EXPECT_EQ(host_.Layers().LayerAt(host_.Layers().IndexOf("NOKTA_HATA")).Colour(), 10);
  // The first check recorded 3 points and the second 4. A total of 4, not 7, shows that the list
  // is emptied before it is filled again.
  EXPECT_EQ(Rows("SELECT * FROM PARSEL_NOKTA").size(), 4u);
}

TEST_F(ChecksTest, TheNoPointPositionIsThatOfThePointLookedAtLast) {
  const HostPolyline ring = Box(0, 0, 10, 10);
  Parcel("105/1", ring);
  const int first = Point("105000", ring.Vertex(0));
  Point("105001", ring.Vertex(1));
  const int third = Point("105002", ring.Vertex(2));
  // At 3 cm this point is near enough to be looked at for corner 0 but too far to count. It makes
  // sure that the position reported later is not simply that of the last point that failed to
  // match.
  Point("105009", At(0.03, 0));  // in the window of corner 0, not on it
  Open();
  CheckParcelPoints(Workspace());
  const std::vector<Row> missing = Rows("SELECT NoktaPos FROM NKontrolList");
  ASSERT_EQ(missing.size(), 1u);  // corner 3, whose window holds no point
  // NoktaPos does not point to anything near the corner that is listed. Corner 3 has no candidate,
  // so the value still comes from corner 2, where 105002 was the last point looked at.
  EXPECT_EQ(missing[0].at("NoktaPos"), std::to_string(third));
  // Keeps the comparison above meaningful: if both points had the same index, it could not tell
  // the last point from the first.
  EXPECT_NE(first, third);
}

// The rows are written on a second thread: a row the database refuses is
// told once, as the error of its corner, and the corners go on being
// looked at (their circles drawn) while no row after it is written.
TEST_F(ChecksTest, ARowTheDatabaseRefusesIsToldOnceAsItsCornersError) {
  const HostPolyline ring = Box(0, 0, 10, 10);
  Parcel("105/1", ring);
  Point("105009", At(0.03, 0));  // in the window of corner 0, not on it
  Open();
  // The trigger refuses only the row of corner 2. Corner 3 would pass it, so the absence of its
  // row below shows that writing really stopped and did not merely skip one row.
  Workspace().Database().Exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON NKontrolList WHEN NEW.NoktaNo = '2' "
      "BEGIN SELECT RAISE(ABORT, 'kilitli'); END");
  CheckParcelPoints(Workspace());
  const std::vector<std::string>& errors = ui_.Errors();
  ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
  // The text joins the vertex number, the area and the point last looked at with double
  // underscores. The database's own message follows the colon, so only the beginning is compared
  // and the trigger's word is searched for separately.
  EXPECT_TRUE(errors[0].starts_with("Nokta kontrol hata oluştu..2__ 105/1__105009__:")) << errors[0];
  EXPECT_NE(errors[0].find("kilitli"), std::string::npos) << errors[0];
  std::vector<std::string> listed;
  for (const Row& row : Rows("SELECT NoktaNo FROM NKontrolList")) listed.push_back(row.at("NoktaNo"));
  EXPECT_EQ(listed, (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(ObjectsOn("NOKTA_HATA", host::kTypeCircle).size(), 4u);
}

TEST_F(ChecksTest, WithoutPointLayersThePointsCheckSaysSoAndStops) {
  // Both layers must lose the role, because either one left marked would still supply points and
  // let the check go on.
  SetRole(kPointLayer, "NOKTANO", false);
  SetRole(kOtherPointLayer, "NOKTANO", false);
  const HostPolyline ring = Box(0, 0, 10, 10);
  Parcel("105/1", ring);
  Open();
  // A planted row tells a list that was emptied from one that was never touched. Finding it gone
  // below shows that the emptying comes before the stop.
  Workspace().Database().Exec("INSERT INTO PARSEL_NOKTA (NoktaAdi) VALUES ('eski')");
  CheckParcelPoints(Workspace());
  const std::vector<std::string>& boxes = ui_.Informations();
  EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Nokta Tabakaları işaretlenmemiş. Lütfen işaretleyiniz.!!!"),
            boxes.end());
  EXPECT_TRUE(Rows("SELECT * FROM PARSEL_NOKTA").empty());
  EXPECT_TRUE(Rows("SELECT * FROM NKontrolList").empty());
  EXPECT_TRUE(ObjectsOn("NOKTA_HATA").empty());
  // The drawing was read again before the stop.
  EXPECT_EQ(Rows("SELECT * FROM ParselGeo").size(), 1u);
  EXPECT_TRUE(ui_.Errors().empty());
}

TEST_F(ChecksTest, EasementCornersGoToTheEasementListAndKeepTheirPointsAsTheyAre) {
  const HostPolyline parcel_ring = Box(0, 0, 20, 20);
  Parcel("105/1", parcel_ring);
  PointsAtCorners(parcel_ring, "10500");
  // A box 4 wide and 5 high gives the area of 20 and the sides 5, 4, 5 expected below. Corner 3
  // gets no point, so its row, which would hold the unmeasured closing side, does not appear.
  const HostPolyline easement = Box(2, 2, 4, 5);
  const int easement_area = Area("105/1/IRT", kEasementLayer, {easement});
  PointsAtCorners(easement, "10501", {3});
  Open();
  CheckParcelPoints(Workspace());

  const std::vector<Row> rows = Rows("SELECT * FROM TblIrt ORDER BY ID");
  ASSERT_EQ(rows.size(), 3u);
  const std::vector<double> sides = {5.0, 4.0, 5.0};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].at("ADA"), "105");
    EXPECT_EQ(rows[i].at("PARSEL"), "1");
    EXPECT_EQ(rows[i].at("IRTAD"), "105/1/IRT");
    EXPECT_DOUBLE_EQ(std::stod(rows[i].at("ALAN")), 20.0);
    EXPECT_EQ(rows[i].at("NoktaAdi"), "10501" + std::to_string(i));
    EXPECT_EQ(rows[i].at("TABAKA"), kPointLayer);
    EXPECT_DOUBLE_EQ(std::stod(rows[i].at("CEPHE")), sides[i]);
    EXPECT_DOUBLE_EQ(std::stod(rows[i].at("x")), easement.Vertex(static_cast<int>(i)).X());
  }
  // Every corner of the parcel has a point, so the one problem row can only come from the
  // easement. It has its own HATATIP text and holds the position of the easement object, not of
  // the parcel around it.
  const std::vector<Row> missing = Rows("SELECT * FROM NKontrolList");
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing[0].at("HATATIP"), "İrtifak Köşesinde Nokta Yok");
  EXPECT_EQ(missing[0].at("PARSEL1Pos"), std::to_string(easement_area));
  EXPECT_EQ(missing[0].at("NoktaNo"), "3");
  EXPECT_TRUE(Logged(" DİKKAT: 105/1/IRT IRTIFAK ALANININ 3 KÖŞESİNDE NOKTA BULUNAMADI..!!!"));
  EXPECT_TRUE(Logged("İRTİFAK noktaları yazıldı__"));
  // The easement's points are not boundary points: no tag, no PARSEL_NOKTA row.
  for (const HostObject& point : ObjectsOn(kPointLayer, host::kTypePoint)) {
    if (point.Name().starts_with("10501")) {
      EXPECT_EQ(point.Tag(), "") << point.Name();
    }
  }
  EXPECT_TRUE(Rows("SELECT * FROM PARSEL_NOKTA WHERE NoktaAdi LIKE '10501%'").empty());
  EXPECT_EQ(ObjectsOn("NOKTA_HATA", host::kTypeCircle).size(), 1u);

  // A second check lists the easement corners anew, not twice.
  CheckParcelPoints(Workspace());
  EXPECT_EQ(Rows("SELECT * FROM TblIrt").size(), 3u);
}

TEST_F(ChecksTest, WithoutEasementLayersTheEasementStepIsLeftOut) {
  SetRole(kEasementLayer, "IrtLyr", false);
  Parcel("105/1", Box(0, 0, 10, 10));
  Area("105/1/IRT", kEasementLayer, {Box(2, 2, 4, 5)});
  Open();
  CheckParcelPoints(Workspace());
  EXPECT_FALSE(Logged("İRTİFAK noktaları yazıldı__"));
  // Neither ring has a point on any corner, so an easement step that still ran would bring the
  // count to 8.
  EXPECT_EQ(Rows("SELECT * FROM NKontrolList").size(), 4u);  // the parcel's corners only
}

// SQLite does not enforce the length declared for a text column, so the names stay whole as long
// as the code does not shorten them. The query by the full 13 characters finds nothing if it does.
TEST_F(ChecksTest, NamesLongerThanTheirColumnAreRecordedWhole) {
  const HostPolyline ring = Box(0, 0, 10, 10);
  Parcel("12345/678901", ring);
  Point("1234567890123", ring.Vertex(0));
  Open();
  CheckParcelPoints(Workspace());
  EXPECT_EQ(Rows("SELECT * FROM PARSEL_NOKTA WHERE NoktaAdi = '1234567890123'").size(), 1u);
  const std::vector<Row> missing = Rows("SELECT PARSEL1 FROM NKontrolList");
  ASSERT_EQ(missing.size(), 3u);
  EXPECT_EQ(missing[0].at("PARSEL1"), "12345/678901");
}

TEST_F(ChecksTest, ThePointsCheckLogsAndCaptionsItsProgress) {
  // Keeps each caption with its total, joined by a bar, so that one string comparison checks both.
  struct Captions : host::ViewListener {
    void OnProgressBegin(const std::string& caption, int total) override {
      captions.push_back(caption + "|" + std::to_string(total));
    }
    std::vector<std::string> captions;
  } listener;
  host_.Subscribe(&listener);
  const HostPolyline ring = Box(0, 0, 10, 10);
  Block("105", ring);
  Parcel("105/1", ring);
  PointsAtCorners(ring, "10500");
  Open();
  CheckParcelPoints(Workspace());
  // The host holds a pointer to a local object and outlives it, so the listener has to be taken
  // off before the test returns.
  host_.Unsubscribe(&listener);
  const auto has = [&](const std::string& caption) {
    return std::find(listener.captions.begin(), listener.captions.end(), caption) != listener.captions.end();
  };
  // The prefix counts the areas, with the block as 1 of 2 and the parcel as 2 of 2. The lookup
  // ignores order and other captions, so progress shown by other steps does not disturb it.
  EXPECT_TRUE(has("1/2....105 Noktaları kontrol ediliyor... |2"));
  EXPECT_TRUE(has("2/2....105/1 Noktaları kontrol ediliyor... |2"));
  EXPECT_TRUE(has("Diğer Noktaları kontrol ediliyor... |1"));
  EXPECT_TRUE(has("1/1...105 Ada Diğer Noktaları kontrol ediliyor... |1"));
  EXPECT_TRUE(Logged("Parsel noktaları yazıldı__"));
  EXPECT_TRUE(Logged("Ada içi diğer noktalar yazıldı__"));
}

}  // namespace
}  // namespace kroki::checks::testing
