#include "checks/queued_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "db/database.h"

namespace kroki::checks {
namespace {

class QueuedRowsTest : public ::testing::Test {
 protected:
  QueuedRowsTest() : database_(":memory:", "", db::OpenMode::kCreate) {
    database_.Exec("CREATE TABLE t (n INTEGER, name TEXT, x REAL, nothing TEXT)");
  }

  std::int64_t Count(const std::string& where = "1") {
    return std::get<std::int64_t>(database_.QueryValue("SELECT COUNT(*) FROM t WHERE " + where));
  }

  db::Database database_;
};

TEST_F(QueuedRowsTest, WritesEveryRowInTheOrderQueued) {
  db::Statement insert = database_.Prepare("INSERT INTO t VALUES (?1, ?2, ?3, ?4)");
  constexpr int kRows = 50'000;  // many batches, more than may wait at once
  {
    QueuedRows rows;
    for (int i = 0; i < kRows; ++i) rows.Add(insert, i, "p" + std::to_string(i), i * 0.5, std::nullopt);
    EXPECT_FALSE(rows.Wait().has_value());
    // Rows queued after a Wait are written too, by the destructor's wait.
    rows.Add(insert, kRows, "last", 0.0, std::nullopt);
  }
  EXPECT_EQ(Count(), kRows + 1);
  // Row ids follow the queue: each row's number is its id less one.
  EXPECT_EQ(Count("rowid = n + 1"), kRows + 1);
  EXPECT_EQ(Count("name = 'p' || n AND x = n * 0.5 AND nothing IS NULL"), kRows);
}

TEST_F(QueuedRowsTest, TheFirstRowThatFailsEndsTheWritingAndIsNamed) {
  database_.Exec("CREATE TRIGGER refuse BEFORE INSERT ON t WHEN NEW.n = 7 BEGIN SELECT RAISE(ABORT, 'kilitli'); END");
  db::Statement insert = database_.Prepare("INSERT INTO t VALUES (?1, ?2, ?3, ?4)");
  QueuedRows rows;
  for (int i = 0; i < 10; ++i) {
    QueuedRows::Row& row = rows.Add(insert, i, "p", 0.0, std::nullopt);
    row.vertex = i;
    row.area = "101/" + std::to_string(i);
    row.point = "N" + std::to_string(i);
  }
  const std::optional<QueuedRows::Failure> failure = rows.Wait();
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->vertex, 7);
  EXPECT_EQ(failure->area, "101/7");
  EXPECT_EQ(failure->point, "N7");
  EXPECT_NE(failure->message.find("kilitli"), std::string::npos) << failure->message;
  EXPECT_EQ(Count(), 7);  // the rows before it, none after
  // The failure is told once; rows queued afterwards are written again.
  rows.Add(insert, 20, "p", 0.0, std::nullopt);
  EXPECT_FALSE(rows.Wait().has_value());
  EXPECT_EQ(Count(), 8);
}

TEST_F(QueuedRowsTest, AWaitWithNothingQueuedReturnsAtOnce) {
  QueuedRows rows;
  EXPECT_FALSE(rows.Wait().has_value());
  EXPECT_FALSE(rows.Wait().has_value());
}

}  // namespace
}  // namespace kroki::checks
