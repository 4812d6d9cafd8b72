// Parcels touching the objects of the listed layers.
#include "checks/listed_layers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checks_fixture.h"

namespace kroki::checks::testing {
namespace {

// Tests the list of parcels that touch objects on the layers flagged PARSELLISTE. Each test draws
// parcels and objects, settles the roles before Open, runs CheckListedLayers and compares its
// return value with the rows of ParselCakisan. Listed joins layer, parcel name and parcel position
// of each row into one string, in ID order, so that a whole list can be compared at once.
std::vector<std::string> Listed(ChecksTest& t) {
  std::vector<std::string> rows;
  for (const Row& row : t.Rows("SELECT * FROM ParselCakisan ORDER BY ID")) {
    rows.push_back(row.at("TABAKA") + " " + row.at("PARSEL") + " " + row.at("PARSELPos"));
  }
  return rows;
}

TEST_F(ChecksTest, ObjectsOfListedLayersListEveryParcelTheyTouch) {
  const int first = Parcel("105/1", Box(0, 0, 10, 10));
  const int second = Parcel("105/2", Box(0, 10, 10, 10));
  Parcel("105/3", Box(20, 0, 10, 10));
  // The line runs along y from 5 to 15 and crosses the shared edge at y = 10.
  host_.AddObject(host_.MakeLineObject(At(5, 5), At(5, 15), Layer(kListedLayer), 0, 0.0));    // across 1 and 2
  Point("boru", At(5, 2), kListedLayer);                                                      // inside 1
  host_.AddObject(host_.MakeLineObject(At(50, 5), At(50, 15), Layer(kListedLayer), 0, 0.0));  // touches none
  host_.AddObject(host_.MakeLineObject(At(5, 5), At(5, 15), Layer(kPlainLayer), 0, 0.0));     // not listed
  Open();
  EXPECT_EQ(CheckListedLayers(Workspace()), 3);
  const std::string f = std::to_string(first);
  const std::string s = std::to_string(second);
  // There is one row per touching pair of object and parcel, so 105/1 comes twice: for the line
  // and for the point.
  EXPECT_EQ(Listed(*this), (std::vector<std::string>{"BORU 105/1 " + f, "BORU 105/2 " + s, "BORU 105/1 " + f}));
}

TEST_F(ChecksTest, ListedLayersOfAnyProfileCountAndMissingOnesAreIgnored) {
  {
    db::Database database(db_path_, "");
    database.Exec("INSERT INTO FIRMA (ID) VALUES (2)");
    db::EditRoleRow(database, 2, kPlainLayer, {{"PARSELLISTE", true}}, std::nullopt);
    db::EditRoleRow(database, 2, "KANAL", {{"PARSELLISTE", true}}, std::nullopt);  // not in the drawing
  }
  Parcel("105/1", Box(0, 0, 10, 10));
  host_.AddObject(host_.MakeLineObject(At(5, 5), At(5, 15), Layer(kPlainLayer), 0, 0.0));
  Open();
  // The plain layer has the flag in profile 2 alone, so the row shows that roles outside the first
  // profile are read.
  EXPECT_EQ(CheckListedLayers(Workspace()), 1);
  EXPECT_EQ(Listed(*this).size(), 1u);
}

TEST_F(ChecksTest, WithoutListedLayersTheListIsEmptied) {
  SetRole(kListedLayer, "PARSELLISTE", false);
  Parcel("105/1", Box(0, 0, 10, 10));
  host_.AddObject(host_.MakeLineObject(At(5, 5), At(5, 15), Layer(kListedLayer), 0, 0.0));
  Open();
  // This row stands for an earlier result; it must go even though no layer is listed.
  Workspace().Database().Exec("INSERT INTO ParselCakisan (TABAKA) VALUES ('eski')");
  EXPECT_EQ(CheckListedLayers(Workspace()), 0);
  EXPECT_TRUE(Listed(*this).empty());
}

}  // namespace
}  // namespace kroki::checks::testing
