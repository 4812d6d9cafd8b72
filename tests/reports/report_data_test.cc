/*
 * Checks the data tree behind the coordinate summary and the number formats used in reports.
 * KoordineOzetData takes a database and a block name and returns nested DataNodes: the root holds
 * the block's name and the list qrAda, whose record holds the points in qrkoor. Fields are already
 * formatted text, so the tests compare strings. Every key is read with at(), which throws if the
 * key is absent.
 */
#include "reports/report_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report_project.h"

namespace kroki::reports {
namespace {

TEST(KoordineOzetData, HoldsTheBlocksDistinctPointsRoundedAndOrderedByName) {
  ReportProject project;
  project.AddPoint("105", "2", "105002", 4512000.0004, 478000.0006);
  project.AddPoint("105", "1", "105001", 4512001.0, 478001.0);
  // The same point on two parcels' corners: one row.
  project.AddPoint("105", "2", "105001", 4512001.0, 478001.0);
  // A point of another block, which must stay out of the result for 105.
  project.AddPoint("107", "1", "107001", 1.0, 2.0);
  const DataNode data = KoordineOzetData(project.Database(), 1, "105");
  EXPECT_EQ(data.fields.at("ada"), "105");
  ASSERT_EQ(data.lists.at("qrAda").size(), 1u);
  const DataNode& block = data.lists.at("qrAda").front();
  EXPECT_EQ(block.fields.at("ADA"), "105");
  const std::vector<DataNode>& points = block.lists.at("qrkoor");
  ASSERT_EQ(points.size(), 2u);
  // 105002 was inserted first, so this order comes from sorting.
  EXPECT_EQ(points[0].fields.at("NoktaAdi"), "105001");
  EXPECT_EQ(points[1].fields.at("NoktaAdi"), "105002");
  EXPECT_EQ(points[1].fields.at("x"), "4512000.000");
  // 478000.0006 rounds up to .001, while 4512000.0004 above rounds down to .000.
  EXPECT_EQ(points[1].fields.at("y"), "478000.001");
  EXPECT_EQ(data.lists.at("qrSabit").front().fields.at("MAHALLE"), "Çamlıca");
}

TEST(KoordineOzetData, OrdersPointsByTheirNumberThenByName) {
  ReportProject project;
  // Inserted in an order that sorting by text would keep.
  for (const char* name : {"0102013", "102001", "102002", "OS3", "102/5", "99"}) {
    project.AddPoint("102", "1", name, 1.0, 2.0);
  }
  const DataNode data = KoordineOzetData(project.Database(), 1, "102");
  std::vector<std::string> names;
  for (const DataNode& point : data.lists.at("qrAda").front().lists.at("qrkoor")) {
    names.push_back(point.fields.at("NoktaAdi"));
  }
  // By value, 0102013 is 102013 and follows 102002, though its text would sort first. Names that
  // are not whole numbers come last, in text order: 102/5 is not read as 102, which would put it
  // between 99 and 102001.
  EXPECT_EQ(names, (std::vector<std::string>{"99", "102001", "102002", "0102013", "102/5", "OS3"}));
}

TEST(KoordineOzetData, BlockWithoutPointsHasNoBlockRecord) {
  ReportProject project;
  project.AddPoint("105", "1", "105001", 1, 2);
  const DataNode data = KoordineOzetData(project.Database(), 1, "109");
  // The list must exist even when empty, or at() would throw.
  EXPECT_TRUE(data.lists.at("qrAda").empty());
  EXPECT_EQ(data.fields.at("ada"), "109");
}

struct RoundCase {
  std::string name;
  double value;
  std::string three;
  std::string two;
};

void PrintTo(const RoundCase& c, std::ostream* out) { *out << c.name; }

class Rounding : public ::testing::TestWithParam<RoundCase> {};

// A true tie needs a value that is exact in binary. 0.125 lies halfway between 0.12 and 0.13 and
// goes to the even 2; 0.375 goes to the even 8. A negative value that rounds to zero loses its
// sign: -0.001 gives "0.00" with two decimals.
TEST_P(Rounding, HalvesGoToEven) {
  EXPECT_EQ(Format3(GetParam().value), GetParam().three);
  EXPECT_EQ(Format2(GetParam().value), GetParam().two);
}

INSTANTIATE_TEST_SUITE_P(Numbers, Rounding,
                         ::testing::Values(RoundCase{"Whole", 12, "12.000", "12.00"},
                                           RoundCase{"HalfDown", 0.125, "0.125", "0.12"},
                                           RoundCase{"HalfUp", 0.375, "0.375", "0.38"},
                                           RoundCase{"NegativeZero", -0.001, "-0.001", "0.00"},
                                           RoundCase{"Coordinate", 4512345.6789, "4512345.679", "4512345.68"}),
                         [](const ::testing::TestParamInfo<RoundCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kroki::reports
