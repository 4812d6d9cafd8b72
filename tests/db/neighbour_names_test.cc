/*
 * Writes neighbour name lists to a project database and reads them back, row for row and by single
 * name. Each test gets a new database in its own temporary folder. Rows go in through
 * ReplaceNeighbourNames, and come out through LoadNeighbourNames or, for one name, through
 * ReportNameOf.
 */
#include "db/neighbour_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "db/schema.h"
#include "test_support.h"

namespace kroki::db {
namespace {

class NeighbourNamesTest : public ::testing::Test {
 protected:
  NeighbourNamesTest() {
    CreateProjectDatabase(dir_.File("proje.kdb"), "");
    database_ = std::make_unique<Database>(dir_.File("proje.kdb"), "");
  }
  kroki::testing::TempDir dir_;
  std::unique_ptr<Database> database_;
};

TEST_F(NeighbourNamesTest, ReplaceKeepsTheOrderAndOnlyTheNewRows) {
  ReplaceNeighbourNames(*database_, {{"Eski", "Eski Ad"}});
  // ŞİŞLİ stands twice and ağaçlık has an empty report name, so merging duplicates, sorting by
  // name or dropping empty names would break the comparison.
  const std::vector<NeighbourName> names = {{"ŞİŞLİ", "Şişli"}, {"ağaçlık", ""}, {"ŞİŞLİ", "İkinci"}};
  ReplaceNeighbourNames(*database_, names);
  EXPECT_EQ(LoadNeighbourNames(*database_), names);
  // The count is of the rows removed: 3 and not 4, since the Eski row went with the second
  // replace.
  EXPECT_EQ(ClearNeighbourNames(*database_), 3);
  EXPECT_TRUE(LoadNeighbourNames(*database_).empty());
}

// The first row with a report name counts, in row order, whatever the
// order of the names themselves.
struct LookupCase {
  const char* label;
  std::vector<NeighbourName> rows;
  std::optional<std::string> expected;
};

class ReportNameTest : public NeighbourNamesTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(ReportNameTest, TakesTheFirstNonEmptyReportName) {
  ReplaceNeighbourNames(*database_, GetParam().rows);
  // Names are compared exactly: neither ÇAYIR nor Cayir answers for Çayır. No usable row gives
  // nullopt, not an empty string.
  EXPECT_EQ(ReportNameOf(*database_, "Çayır"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lookups, ReportNameTest,
    ::testing::Values(LookupCase{"OnceListed", {{"Çayır", "Çayırlık"}}, "Çayırlık"},
                      LookupCase{"EmptyFirstThenNamed", {{"Çayır", ""}, {"Çayır", "Zeta"}, {"Çayır", "Alfa"}}, "Zeta"},
                      LookupCase{"FirstOfTwoNamed", {{"Çayır", "Zeta"}, {"Çayır", "Alfa"}}, "Zeta"},
                      LookupCase{"OnlyEmpty", {{"Çayır", ""}}, std::nullopt},
                      LookupCase{"OtherNameOnly", {{"ÇAYIR", "Büyük"}, {"Cayir", "Ascii"}}, std::nullopt}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace kroki::db
