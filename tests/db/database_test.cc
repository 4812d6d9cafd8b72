/*
 * Checks the SQLite wrapper: binding and reading values, statements that are kept and handed out
 * again, nested transactions, schema lookups and opening files with a password. Most tests share a
 * fixture that creates a fresh file with one table t, and they read results back through the same
 * connection. Blocks in braces matter throughout, because the end of a scope is what rolls back a
 * transaction, gives back a statement or closes a file. The DatabaseOpen tests make their own
 * files, since there the constructor is what is being tested.
 */
#include "db/database.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "test_support.h"

namespace kroki::db {
namespace {

// Gives a test its own new database with an empty table t, so that no test sees the rows of
// another.
class DatabaseTest : public ::testing::Test {
 protected:
  DatabaseTest() : database_(dir_.File("test.kdb"), "", OpenMode::kCreate) {
    database_.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, size REAL)");
  }
  // Throws if the result is not an integer, so it cannot pass off a NULL as 0.
  std::int64_t Count() { return std::get<std::int64_t>(database_.QueryValue("SELECT count(*) FROM t")); }

  // Declared before database_, which needs its path at construction; being destroyed in reverse
  // order, the connection closes before the folder goes.
  kroki::testing::TempDir dir_;
  Database database_;
};

TEST_F(DatabaseTest, BindsByPositionAndByName) {
  database_.Prepare("INSERT INTO t (id, name, size) VALUES (?1, ?2, ?3)").BindAll(1, "bir", 1.5).Run();
  // The names include the colon, as in the SQL text, and an empty Value binds NULL, which the
  // second row shows below.
  database_.Prepare("INSERT INTO t (id, name, size) VALUES (:id, :name, :size)")
      .Bind(":id", Value{std::int64_t{2}})
      .Bind(":name", Value{std::string("iki")})
      .Bind(":size", Value{})
      .Run();
  Statement select = database_.Prepare("SELECT name, size FROM t ORDER BY id");
  ASSERT_TRUE(select.Step());
  EXPECT_EQ(select.Text(0), "bir");
  EXPECT_DOUBLE_EQ(select.Double(1), 1.5);
  ASSERT_TRUE(select.Step());
  EXPECT_EQ(select.Text(0), "iki");
  EXPECT_TRUE(select.IsNull(1));
  EXPECT_FALSE(select.Step());
}

TEST_F(DatabaseTest, UnknownParameterNameThrows) {
  Statement insert = database_.Prepare("INSERT INTO t (name) VALUES (:name)");
  // The error comes from Bind itself; the statement is never run, so a misspelt name cannot
  // quietly store NULL.
  EXPECT_THROW(insert.Bind(":missing", Value{std::string("x")}), DbError);
}

TEST_F(DatabaseTest, ReadsColumnsByNameWithoutRegardToCase) {
  database_.Exec("INSERT INTO t (id, name, size) VALUES (7, 'yedi', 2.25)");
  // The alias replaces the column's own name, so the second column is found as Adi in whatever
  // case, and "missing" matches nothing.
  Statement select = database_.Prepare("SELECT id, name AS Adi, size FROM t");
  ASSERT_TRUE(select.Step());
  for (const char* name : {"ADI", "adi", "Adi", "aDi"}) EXPECT_EQ(select.Text(name), "yedi") << name;
  EXPECT_EQ(select.Int("ID"), 7);
  EXPECT_DOUBLE_EQ(select.Double("SIZE"), 2.25);
  EXPECT_THROW(select.Text("missing"), DbError);
}

TEST_F(DatabaseTest, KeepsIntegersDoublesTextAndNullApart) {
  database_.Exec("INSERT INTO t (id, name, size) VALUES (1, 'a', 0.5), (2, NULL, NULL)");
  Statement select = database_.Prepare("SELECT id, name, size FROM t ORDER BY id");
  ASSERT_TRUE(select.Step());
  // Values compare by type as well as content, so the integer 1 would not equal the double 1.0.
  EXPECT_EQ(select.Get("id"), Value{std::int64_t{1}});
  EXPECT_EQ(select.Get("name"), Value{std::string("a")});
  EXPECT_EQ(select.Get("size"), Value{0.5});
  ASSERT_TRUE(select.Step());
  // NULL comes back as the empty Value, not as an empty string.
  EXPECT_EQ(select.Get("name"), Value{});
}

TEST_F(DatabaseTest, RebindingRunsTheStatementAgain) {
  Statement insert = database_.Prepare("INSERT INTO t (name) VALUES (?1)");
  // SQLite refuses new bindings on a statement that has been stepped and not reset, so the loop
  // works only if the wrapper resets it between runs.
  for (const char* name : {"a", "b", "c"}) insert.BindAll(name).Run();
  EXPECT_EQ(Count(), 3);
}

// A statement is kept after use and handed out again for the same text:
// it comes back rewound with its bindings cleared, however far it was
// read; two at once of the same text are independent; after a change of
// the schema it reads the table as it is now; and the file can be locked
// exclusively (no reader left) and closed with statements kept.
TEST_F(DatabaseTest, AStatementUsedAgainStartsAfresh) {
  database_.Exec("INSERT INTO t (id, name) VALUES (1, 'bir'), (2, 'iki'), (3, 'üç')");
  // The query shows whether a binding was left over: with 2 the first row is iki, with nothing
  // bound ?1 is NULL and the first row is bir.
  const std::string sql = "SELECT name FROM t WHERE id >= ?1 OR ?1 IS NULL ORDER BY id";
  {
    // Goes out of scope after one of its two rows, so it is given back in the middle of a read.
    Statement first = database_.Prepare(sql);
    first.BindAll(2);
    ASSERT_TRUE(first.Step());
    EXPECT_EQ(first.Text(0), "iki");
  }
  Statement again = database_.Prepare(sql);
  ASSERT_TRUE(again.Step()) << "the binding of the last use was kept";
  EXPECT_EQ(again.Text(0), "bir");
  // The same text while the first statement is still in use. It moves on to iki while the other
  // stays on bir, and the other's next step then gives iki too, so they do not share a position.
  Statement beside = database_.Prepare(sql);
  ASSERT_TRUE(beside.Step());
  ASSERT_TRUE(beside.Step());
  EXPECT_EQ(beside.Text(0), "iki");
  ASSERT_TRUE(again.Step());
  EXPECT_EQ(again.Text(0), "iki");
  // Replaces both half-read statements, which ends their reads before the table is altered. The
  // new ones are not stepped and so hold no lock.
  again = database_.Prepare("SELECT count(*) FROM t");
  beside = database_.Prepare("SELECT count(*) FROM t");

  database_.Exec("ALTER TABLE t ADD COLUMN note TEXT DEFAULT 'yeni'");
  // The first pass prepares the text after the change, the second asks for it again after the
  // first left it unfinished.
  for (int use = 0; use < 2; ++use) {
    Statement all = database_.Prepare("SELECT * FROM t ORDER BY id");
    ASSERT_TRUE(all.Step());
    EXPECT_EQ(all.Text("note"), "yeni") << "use " << use;
  }
  // No statement kept holds a lock: an exclusive transaction can begin.
  database_.Exec("BEGIN EXCLUSIVE; COMMIT");
  // A second connection cannot begin an exclusive transaction while the first still has a read
  // open, so this shows the lock from outside as well.
  Database other(dir_.File("test.kdb"), "");
  other.Exec("BEGIN EXCLUSIVE; COMMIT");
}

TEST_F(DatabaseTest, TransactionRollsBackUnlessCommitted) {
  {
    Transaction transaction(database_);
    database_.Exec("INSERT INTO t (name) VALUES ('dropped')");
  }
  // The insert was run, but the scope ended without Commit.
  EXPECT_EQ(Count(), 0);
  {
    Transaction transaction(database_);
    database_.Exec("INSERT INTO t (name) VALUES ('kept')");
    transaction.Commit();
  }
  EXPECT_EQ(Count(), 1);
}

TEST_F(DatabaseTest, TransactionRollsBackWhenAnExceptionLeavesIt) {
  try {
    Transaction transaction(database_);
    database_.Exec("INSERT INTO t (name) VALUES ('dropped')");
    // Fails after the first insert has succeeded. Commit is skipped, and leaving the try block
    // must undo that insert too.
    database_.Exec("INSERT INTO no_such_table VALUES (1)");
    transaction.Commit();
  } catch (const DbError&) {
  }
  EXPECT_EQ(Count(), 0);
}

TEST_F(DatabaseTest, NestedTransactionsRollBackOnTheirOwn) {
  {
    Transaction outer(database_);
    database_.Exec("INSERT INTO t (name) VALUES ('outer')");
    {
      Transaction inner(database_);
      database_.Exec("INSERT INTO t (name) VALUES ('inner dropped')");
    }
    {
      Transaction inner(database_);
      database_.Exec("INSERT INTO t (name) VALUES ('inner kept')");
      inner.Commit();
    }
    outer.Commit();
  }
  // The outer row and the kept inner row: the inner rollback takes only its own insert with it.
  EXPECT_EQ(Count(), 2);
  {
    Transaction outer(database_);
    // Destroyed before outer, as it is declared later. Its commit holds only within outer, so the
    // row is lost when outer ends without one, and the count stays 2.
    Transaction inner(database_);
    database_.Exec("INSERT INTO t (name) VALUES ('inside a dropped outer')");
    inner.Commit();
  }
  EXPECT_EQ(Count(), 2);
}

TEST_F(DatabaseTest, FindsTablesAndColumnsWithoutRegardToCase) {
  database_.Exec("CREATE VIEW v AS SELECT name FROM t");
  EXPECT_TRUE(database_.HasTable("T"));
  // A view counts as a table here.
  EXPECT_TRUE(database_.HasTable("V"));
  EXPECT_FALSE(database_.HasTable("u"));
  EXPECT_TRUE(database_.HasColumn("t", "NAME"));
  EXPECT_TRUE(database_.HasColumn("T", "Size"));
  EXPECT_FALSE(database_.HasColumn("t", "missing"));
  // A table that does not exist gives false, not an error.
  EXPECT_FALSE(database_.HasColumn("missing", "name"));
  // The names come in the order of the table's declaration and in their own case.
  EXPECT_EQ(database_.ColumnNames("t"), (std::vector<std::string>{"id", "name", "size"}));
}

TEST_F(DatabaseTest, ErrorsNameTheFileAndTheStatement) {
  try {
    database_.Exec("SELECT * FROM no_such_table");
    FAIL() << "no error";
  } catch (const DbError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("test.kdb"), std::string::npos) << message;
    EXPECT_NE(message.find("no_such_table"), std::string::npos) << message;
  }
}

TEST(DatabaseOpen, EncryptedFileNeedsItsPassword) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("secret.kdb");
  {
    // The block closes the connection, so the checks below open the finished file from the start.
    Database database(path, "parola", OpenMode::kCreate);
    database.Exec("CREATE TABLE t (x); INSERT INTO t VALUES (42)");
  }
  EXPECT_THROW(Database(path, ""), DbError);
  EXPECT_THROW(Database(path, "yanlis"), DbError);
  Database database(path, "parola");
  EXPECT_EQ(database.QueryValue("SELECT x FROM t"), Value{std::int64_t{42}});
}

TEST(DatabaseOpen, WrongPasswordMessageDoesNotShowThePassword) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("secret.kdb");
  { Database(path, "gizli-parola", OpenMode::kCreate).Exec("CREATE TABLE t (x)"); }
  try {
    Database database(path, "baska-parola");
    FAIL() << "no error";
  } catch (const DbError& error) {
    const std::string message = error.what();
    // Both the real and the tried password contain this word, so one search covers the two of
    // them.
    EXPECT_EQ(message.find("parola"), std::string::npos) << message;
    EXPECT_NE(message.find(path), std::string::npos) << message;
  }
}

TEST(DatabaseOpen, MissingFileIsNotCreatedWithoutCreateMode) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("missing.kdb");
  EXPECT_THROW(Database(path, ""), DbError);
  // SQLite by itself can create a file on opening, so the folder is checked as well as the error.
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace kroki::db
