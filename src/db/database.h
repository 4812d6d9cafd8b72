// Database: one connection to a project database file (SQLite, encrypted
// with SQLCipher when a password is given), with prepared statements and
// transactions.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "db/db_error.h"
#include "db/file_lock.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kroki::db {

// A value bound to or read from a statement. Doubles and integers are
// kept apart as the engine keeps them.
using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

class Database;

// The Value a statement binds for a C++ value: text, whole numbers of any
// width and bools as integers, doubles, and nothing (std::nullopt) as NULL.
inline Value ToValue(const Value& v) { return v; }
inline Value ToValue(const std::string& v) { return v; }
inline Value ToValue(const char* v) { return std::string(v); }
inline Value ToValue(double v) { return v; }
inline Value ToValue(int v) { return static_cast<std::int64_t>(v); }
inline Value ToValue(long v) { return static_cast<std::int64_t>(v); }
inline Value ToValue(long long v) { return static_cast<std::int64_t>(v); }
inline Value ToValue(bool v) { return static_cast<std::int64_t>(v ? 1 : 0); }
inline Value ToValue(std::nullopt_t) { return {}; }

// A prepared statement. Parameters are bound by position (1-based) or by
// name (":name"); columns are read by position (0-based) or by name, the
// name compared without regard to case. Binding after a Step rewinds the
// statement first, so one statement runs many times.
class Statement {
 public:
  Statement(Statement&&) noexcept;
  Statement& operator=(Statement&&) noexcept;
  ~Statement();

  Statement& Bind(int position, const Value& value);
  Statement& Bind(const std::string& name, const Value& value);
  Statement& BindNull(int position) { return Bind(position, Value{}); }
  // Binds values to the positions 1, 2, ... in order.
  template <typename... Values>
  Statement& BindAll(const Values&... values) {
    int position = 0;
    (Bind(++position, ToValue(values)), ...);
    return *this;
  }
  // Clears the bindings and rewinds the statement.
  void Reset();

  // True while there is a row to read; false when done.
  bool Step();
  // Runs the statement to its end (for statements without rows).
  void Run();

  int ColumnCount() const;
  std::string ColumnName(int column) const;
  // Position of a column by name (case-insensitive); throws DbError.
  int ColumnIndex(std::string_view name) const;
  bool IsNull(int column) const;
  bool IsNull(std::string_view name) const { return IsNull(ColumnIndex(name)); }
  std::int64_t Int(int column) const;
  std::int64_t Int(std::string_view name) const { return Int(ColumnIndex(name)); }
  double Double(int column) const;
  double Double(std::string_view name) const { return Double(ColumnIndex(name)); }
  std::string Text(int column) const;
  std::string Text(std::string_view name) const { return Text(ColumnIndex(name)); }
  Value Get(int column) const;
  Value Get(std::string_view name) const { return Get(ColumnIndex(name)); }

  const std::string& Sql() const { return sql_; }

 private:
  friend class Database;
  Statement(Database& database, sqlite3_stmt* statement, std::string sql);
  [[noreturn]] void Fail(const std::string& what) const;

  Database* database_;
  sqlite3_stmt* statement_;
  std::string sql_;
  bool stepped_ = false;
  mutable std::unordered_map<std::string, int> columns_;  // lower-case name -> position
};

// A transaction that rolls back unless committed. Transactions nest
// through savepoints: the Commit of a transaction opened inside another
// one only hands its changes to the enclosing transaction, and they are
// kept when the outermost one commits. A caller that must keep the
// database in step with something else (a drawing that is still to be
// saved) opens a transaction around an operation and commits it once the
// other side has succeeded; everything the operation committed on its own
// is rolled back with it otherwise.
class Transaction {
 public:
  explicit Transaction(Database& database);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();

 private:
  Database& database_;
  std::string name_;
  bool done_ = false;
};

// How to open a database file.
enum class OpenMode { kReadWrite, kCreate, kReadOnly };

// One connection. The password (empty: a plain SQLite file) is handed to
// SQLCipher and not kept. While open it holds a shared FileLock on the file
// (none for ":memory:"), so that no other process compacts the file under
// it; in kReadOnly mode it never writes the file, so it works on a file or
// in a folder that cannot be written.
class Database {
 public:
  Database(const std::string& path, const std::string& password, OpenMode mode = OpenMode::kReadWrite);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const std::string& Path() const { return path_; }
  // Runs one or more statements without parameters (schema, pragmas).
  void Exec(const std::string& sql);
  // A statement for sql. A statement that is done with is kept rewound,
  // its bindings cleared, and handed out again for the same text: the
  // same few statements run once per sheet or per object, and compiling
  // them anew each time was a twentieth of a sketch run.
  Statement Prepare(const std::string& sql);
  // The first column of the first row, or an empty value.
  Value QueryValue(const std::string& sql);
  std::int64_t LastInsertId() const;
  int Changes() const;
  // Rows changed by every statement since the connection was opened.
  std::int64_t TotalChanges() const;

  // Names of the tables (and views, with views true) of the database.
  std::vector<std::string> TableNames(bool views = false);
  // Column names of a table, as the schema spells them.
  std::vector<std::string> ColumnNames(const std::string& table);
  // True when the table exists (name compared without regard to case).
  bool HasTable(const std::string& table);
  // True when the table has the column (compared without regard to case).
  bool HasColumn(const std::string& table, const std::string& column);

  sqlite3* Handle() const { return db_; }

 private:
  friend class Statement;
  friend class Transaction;
  std::string ErrorText() const;
  // Opens and keys the connection and reads the schema; returns the
  // result of the read (the connection stays open for its message).
  // Throws DbError when the file cannot be opened or keyed.
  int Connect(int flags, const std::string& password);
  void Disconnect() noexcept;
  // Takes back a statement that is done with, for the next Prepare of
  // the same text (or finalizes it when one is kept already).
  void Recycle(std::string sql, sqlite3_stmt* statement) noexcept;
  void FinalizeIdle() noexcept;

  std::string path_;
  FileLock lock_;  // released after db_ is closed
  sqlite3* db_ = nullptr;
  int savepoints_ = 0;
  // Statements that are done with, by their text; at most kMaxIdle.
  static constexpr std::size_t kMaxIdle = 128;
  std::mutex idle_mutex_;
  std::unordered_map<std::string, sqlite3_stmt*> idle_;
};

// Lower-case ASCII copy, for names compared without regard to case.
std::string AsciiLower(std::string_view text);
// SQL identifier in double quotes, quotes inside doubled. For names of our
// own schema only; never for outside input.
std::string QuoteIdentifier(std::string_view name);

// Makes to hold what from holds, page for page, through SQLite's backup
// API: in one step, so that to is either as it was or a whole copy, and
// other connections to to's file see the change. Both must use the same
// password. Throws DbError naming both files when the copy fails.
void CopyDatabase(Database& from, Database& to);

// Makes to, an empty database, hold what from holds as from's connection
// sees it, changes of a transaction it has open included (the backup API
// refuses a source inside a write transaction): the schema, and every
// row of every table read through from and written with its rowid, so
// that scans return the rows in the same order. Throws DbError.
void CopyDatabaseRows(Database& from, Database& to);

// Sets up SQLite for this program before any connection is opened: no
// count of the memory SQLite holds (kept under a lock taken on every
// allocation; the program never asks for the count), and connections
// without a lock of their own (the program uses each connection on one
// thread at a time, so the lock taken on every call guards nothing).
// Together a tenth of the time of writing a million rows. Call at
// start-up, before any other thread is started; later calls do nothing.
void ConfigureSqlite();

}  // namespace kroki::db
