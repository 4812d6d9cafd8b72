/*
 * Fills the tables of a new project with a few rows and compares what the ready-made queries
 * return: their values, order and column names. Some queries are read through functions that give
 * typed rows, others as a Statement that is stepped by hand. Where order matters, the rows are
 * inserted in another order, so that the expected one has to come from the query.
 */
#include "db/queries.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/schema.h"
#include "test_support.h"

namespace kroki::db {
namespace {

class QueriesTest : public ::testing::Test {
 protected:
  QueriesTest() {
    CreateProjectDatabase(dir_.File("proje.kdb"), "");
    database_ = std::make_unique<Database>(dir_.File("proje.kdb"), "");
  }
  // Takes over the statement and steps it to its end, so it cannot be read again. The values keep
  // the order in which the query gave them.
  std::vector<std::string> Column(Statement statement, const std::string& column) {
    std::vector<std::string> values;
    while (statement.Step()) values.push_back(statement.Text(column));
    return values;
  }

  kroki::testing::TempDir dir_;
  std::unique_ptr<Database> database_;
};

TEST_F(QueriesTest, KumeSplitsTheKeyAndOrdersByBlockThenNumber) {
  // One prepared statement serves all five inserts, with new values bound before each run.
  Statement insert = database_->Prepare("INSERT INTO parselkume (adi, giscode) VALUES (?1, ?2)");
  for (const char* giscode : {"105_10", "105_2", "99_1", "105_1", "1050_3"})
    insert.BindAll(std::string("K") + giscode, giscode).Run();
  const std::vector<KumeRow> rows = ReadKume(*database_);
  struct Expected {
    const char* giscode;
    const char* ada;
    std::int64_t sira;
  };
  // Blocks as text ("105" < "1050" < "99"), sheets as numbers (2 < 10).
  const Expected expected[] = {
      {"105_1", "105", 1}, {"105_2", "105", 2}, {"105_10", "105", 10}, {"1050_3", "1050", 3}, {"99_1", "99", 1}};
  // An ASSERT and not an EXPECT: with too few rows the loop below would read past the end of the
  // vector.
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].giscode, expected[i].giscode);
    EXPECT_EQ(rows[i].adi, std::string("K") + expected[i].giscode);
    EXPECT_EQ(rows[i].ada, expected[i].ada);
    EXPECT_EQ(rows[i].sira, expected[i].sira);
  }
}

TEST_F(QueriesTest, KumeKeyWithoutUnderscoreIsAllBlock) {
  database_->Exec("INSERT INTO parselkume (adi, giscode) VALUES ('K', '207')");
  const std::vector<KumeRow> rows = ReadKume(*database_);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].ada, "207");
  // With no underscore there is no number to read, so sira stays empty; a 0 would pass for a real
  // sheet number.
  EXPECT_FALSE(rows[0].sira.has_value());
}

TEST_F(QueriesTest, KumeColumnsHaveTheirNames) {
  Statement statement = QuKume(*database_);
  ASSERT_EQ(statement.ColumnCount(), 4);
  const char* names[] = {"Adi", "giscode", "ADA", "SIRA"};
  // Both the spelling and the position are fixed, since rows are also read by column name.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(statement.ColumnName(i), names[i]);
}

TEST_F(QueriesTest, AlanKontrolComparesBlocksWithTheirParcels) {
  database_->Exec(R"sql(
    INSERT INTO ada (adi, alan) VALUES ('101', 1000.004), ('102', 500.0), ('103', 80.0);
    INSERT INTO ParselGeo (ADI, ADA, ALAN) VALUES
      ('101/1', '101', 400.0), ('101/2', '101', 599.5),
      ('102/1', '102', 260.25), ('102/2', '102', 260.25), ('102/3', '102', 0.5),
      ('104/1', '104', 10.0);
  )sql");
  const std::vector<AlanKontrolRow> rows = ReadAlanKontrol(*database_);
  struct Expected {
    const char* ada;
    double ada_alan, top_parsel_alan, fark;
    std::int64_t parsel_say;
  };
  // Largest difference first; a block without parcels and parcels without
  // a block are left out.
  const Expected expected[] = {{"101", 1000.0, 999.5, 0.5, 2}, {"102", 500.0, 521.0, -21.0, 3}};
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(expected[i].ada);
    EXPECT_EQ(rows[i].ada, expected[i].ada);
    EXPECT_DOUBLE_EQ(rows[i].ada_alan, expected[i].ada_alan);
    EXPECT_DOUBLE_EQ(rows[i].top_parsel_alan, expected[i].top_parsel_alan);
    EXPECT_DOUBLE_EQ(rows[i].fark, expected[i].fark);
    EXPECT_EQ(rows[i].parsel_say, expected[i].parsel_say);
  }
}

TEST_F(QueriesTest, ListsShowTheirTables) {
  database_->Exec(R"sql(
    INSERT INTO AKontrolList (HATATIP, PARSEL1, PARSEL2, CAKISMA) VALUES ('Çakışma', '101/1', '101/2', 0.25);
    INSERT INTO NKontrolList (HATATIP, PARSEL1, NoktaNo) VALUES ('Nokta yok', '101/1', '12');
    INSERT INTO ParselCakisan (TABAKA, PARSEL, PARSELPos) VALUES ('YAPI', '101/1', 17);
    INSERT INTO ASKI ("Yeni Ada", "Yeni Parsel", Malikler) VALUES ('101', '1', 'Ayşe');
  )sql");
  struct Case {
    const char* name;
    // A plain function pointer, so that queries with the same signature can share the loop below.
    Statement (*query)(Database&);
    const char* column;
    const char* value;
  };
  const Case cases[] = {
      {"AKontrolList", AKontrolList, "PARSEL2", "101/2"},
      {"NKontrolList", NKontrolList, "NoktaNo", "12"},
      {"ParselCakisan", ParselCakisan, "TABAKA", "YAPI"},
      {"Smalik", Smalik, "Malik", "Ayşe"},
  };
  for (const Case& c : cases) {
    // Each table was given a single row, so the whole column has to equal one value. Smalik reads
    // the table ASKI and shows its column Malikler under the name Malik.
    EXPECT_EQ(Column(c.query(*database_), c.column), std::vector<std::string>{c.value}) << c.name;
  }
}

TEST_F(QueriesTest, ParselNoktaIsOrderedByPointName) {
  // Inserted as N3, N1, N2, so neither the order of insertion nor the order of x gives the
  // expected list.
  database_->Exec("INSERT INTO PARSEL_NOKTA (NoktaAdi, x, y) VALUES ('N3', 1, 1), ('N1', 2, 2), ('N2', 3, 3)");
  EXPECT_EQ(Column(ParselNokta(*database_), "NoktaAdi"), (std::vector<std::string>{"N1", "N2", "N3"}));
}

}  // namespace
}  // namespace kroki::db
