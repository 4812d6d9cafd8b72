#include "db/database.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <utility>

#include "host/atomic_file.h"
#include "host/numbers.h"

namespace kroki::db {

std::string AsciiLower(std::string_view text) { return host::AsciiLower(text); }

std::string QuoteIdentifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// --- Statement ---------------------------------------------------------------

Statement::Statement(Database& database, sqlite3_stmt* statement, std::string sql)
    : database_(&database), statement_(statement), sql_(std::move(sql)) {}

Statement::Statement(Statement&& other) noexcept
    : database_(other.database_),
      statement_(std::exchange(other.statement_, nullptr)),
      sql_(std::move(other.sql_)),
      stepped_(other.stepped_),
      columns_(std::move(other.columns_)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    if (statement_) database_->Recycle(std::move(sql_), statement_);
    database_ = other.database_;
    statement_ = std::exchange(other.statement_, nullptr);
    sql_ = std::move(other.sql_);
    stepped_ = other.stepped_;
    columns_ = std::move(other.columns_);
  }
  return *this;
}

Statement::~Statement() {
  if (statement_) database_->Recycle(std::move(sql_), statement_);
}

void Statement::Fail(const std::string& what) const {
  throw DbError(database_->Path() + ": " + what + ": " + database_->ErrorText() + " [" + sql_ + "]");
}

Statement& Statement::Bind(int position, const Value& value) {
  if (stepped_) {
    sqlite3_reset(statement_);
    stepped_ = false;
  }
  int rc = SQLITE_OK;
  if (std::holds_alternative<std::monostate>(value)) {
    rc = sqlite3_bind_null(statement_, position);
  } else if (const auto* i = std::get_if<std::int64_t>(&value)) {
    rc = sqlite3_bind_int64(statement_, position, *i);
  } else if (const auto* d = std::get_if<double>(&value)) {
    rc = sqlite3_bind_double(statement_, position, *d);
  } else {
    const std::string& text = std::get<std::string>(value);
    rc = sqlite3_bind_text(statement_, position, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  if (rc != SQLITE_OK) Fail("cannot bind parameter " + std::to_string(position));
  return *this;
}

Statement& Statement::Bind(const std::string& name, const Value& value) {
  const int position = sqlite3_bind_parameter_index(statement_, name.c_str());
  if (position == 0) throw DbError("no parameter " + name + " [" + sql_ + "]");
  return Bind(position, value);
}

void Statement::Reset() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
  stepped_ = false;
}

bool Statement::Step() {
  stepped_ = true;
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  Fail("statement failed");
}

void Statement::Run() {
  while (Step()) {
  }
}

int Statement::ColumnCount() const { return sqlite3_column_count(statement_); }

std::string Statement::ColumnName(int column) const {
  const char* name = sqlite3_column_name(statement_, column);
  return name ? name : "";
}

int Statement::ColumnIndex(std::string_view name) const {
  if (columns_.empty()) {
    for (int i = 0; i < ColumnCount(); ++i) columns_.emplace(AsciiLower(ColumnName(i)), i);
  }
  const auto it = columns_.find(AsciiLower(name));
  if (it == columns_.end()) throw DbError("no column " + std::string(name) + " [" + sql_ + "]");
  return it->second;
}

bool Statement::IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(statement_, column); }

double Statement::Double(int column) const { return sqlite3_column_double(statement_, column); }

std::string Statement::Text(int column) const {
  const unsigned char* text = sqlite3_column_text(statement_, column);
  if (!text) return "";
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

Value Statement::Get(int column) const {
  switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_INTEGER:
      return Int(column);
    case SQLITE_FLOAT:
      return Double(column);
    case SQLITE_NULL:
      return {};
    default:
      return Text(column);
  }
}

// --- Transaction -------------------------------------------------------------

Transaction::Transaction(Database& database)
    : database_(database), name_("kroki_tx" + std::to_string(++database.savepoints_)) {
  database_.Exec("SAVEPOINT " + name_);
}

Transaction::~Transaction() {
  if (!done_) {
    // Destructors never throw: a failed rollback leaves the engine's own
    // rollback at close.
    sqlite3_exec(database_.db_, ("ROLLBACK TO " + name_ + "; RELEASE " + name_).c_str(), nullptr, nullptr, nullptr);
  }
  --database_.savepoints_;
}

void Transaction::Commit() {
  database_.Exec("RELEASE " + name_);
  done_ = true;
}

void ConfigureSqlite() {
  // Both are refused (and harmless) once SQLite has started.
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
}

// --- Database ----------------------------------------------------------------

Database::Database(const std::string& path, const std::string& password, OpenMode mode) : path_(path) {
  // The lock comes first: the file SQLite opens below is then the one that
  // is locked, since nobody replaces a file that is locked shared.
  if (!path.empty() && path != ":memory:") lock_ = FileLock::Shared(path, mode == OpenMode::kCreate);
  int flags = SQLITE_OPEN_READWRITE;
  if (mode == OpenMode::kCreate) flags |= SQLITE_OPEN_CREATE;
  if (mode == OpenMode::kReadOnly) flags = SQLITE_OPEN_READONLY;
  int read = Connect(flags, password);
  if (read == SQLITE_READONLY_ROLLBACK) {
    // A process was stopped inside a transaction and left its rollback
    // journal. The file can be read only once the journal has been played
    // back, which brings back the last committed state; a read-only
    // connection cannot do that, so a read-write one does it first.
    Disconnect();
    read = Connect(SQLITE_OPEN_READWRITE, password);
    if (read == SQLITE_OK) {
      Disconnect();
      read = Connect(flags, password);
    }
    if (read == SQLITE_READONLY_ROLLBACK) {
      Disconnect();
      throw DbError(path + ": a change that was cut short must first be rolled back from " + path +
                    "-journal, which needs write access to the file and its folder");
    }
  }
  if (read != SQLITE_OK) {
    const std::string reason = sqlite3_errmsg(db_);
    Disconnect();
    if ((read & 0xff) == SQLITE_NOTADB) {
      throw DbError(path + ": not a project database, or the database password is wrong or missing");
    }
    throw DbError(path + ": cannot read the project database (" + reason + ")");
  }
  Exec("PRAGMA foreign_keys=ON");
  // A transaction whose changed pages overflow the cache writes them into
  // the file before it commits, and from then on holds the file exclusively:
  // other processes cannot even read it until the commit. A division runs
  // in one transaction until its drawing is saved, so its pages stay in
  // memory (a few MB for the largest projects) and readers are shut out
  // only for the commit itself.
  if (mode != OpenMode::kReadOnly) Exec("PRAGMA cache_spill=OFF");
}

int Database::Connect(int flags, const std::string& password) {
  if (sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    const std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
    Disconnect();
    throw DbError(path_ + ": cannot open the project database (" + reason + ")");
  }
  if (!password.empty() && sqlite3_key(db_, password.data(), static_cast<int>(password.size())) != SQLITE_OK) {
    Disconnect();
    throw DbError(path_ + ": cannot set the database key");
  }
  sqlite3_busy_timeout(db_, 2000);
  sqlite3_extended_result_codes(db_, 1);
  // Reading the schema fails here when the file is not a database or the
  // password is wrong, before anything is changed.
  return sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
}

void Database::Disconnect() noexcept {
  FinalizeIdle();
  sqlite3_close(db_);
  db_ = nullptr;
}

Database::~Database() {
  FinalizeIdle();
  sqlite3_close(db_);
}

void Database::Recycle(std::string sql, sqlite3_stmt* statement) noexcept {
  // A reset statement holds no lock and no row; the error of its last
  // step, which the reset repeats, has been reported by Step already.
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  std::lock_guard<std::mutex> lock(idle_mutex_);
  if (idle_.size() < kMaxIdle) {
    try {
      if (idle_.emplace(std::move(sql), statement).second) return;
    } catch (...) {
      // Out of memory: the statement is finalized below.
    }
  }
  sqlite3_finalize(statement);
}

void Database::FinalizeIdle() noexcept {
  std::lock_guard<std::mutex> lock(idle_mutex_);
  for (const auto& [sql, statement] : idle_) sqlite3_finalize(statement);
  idle_.clear();
}

std::string Database::ErrorText() const {
  if (!db_) return "no connection";
  // A write the disk refused is "disk I/O error" to SQLite (or "database
  // or disk is full"); the user is told that the disk is full. A failure
  // inside a nested statement (sqlcipher_export) comes back as SQLITE_ERROR
  // with the text of the write error, so the text is looked at too.
  const std::string message = sqlite3_errmsg(db_);
  const int code = sqlite3_extended_errcode(db_) & 0xff;
  const int system = sqlite3_system_errno(db_);
  const bool full = code == SQLITE_FULL || message == sqlite3_errstr(SQLITE_FULL);
  const bool io = code == SQLITE_IOERR || message == sqlite3_errstr(SQLITE_IOERR);
  if ((full || io) && (system == ENOSPC || system == EFBIG)) return host::SystemErrorText(system);
  if (full) return host::SystemErrorText(ENOSPC);
  return message;
}

void Database::Exec(const std::string& sql) {
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    throw DbError(path_ + ": " + ErrorText() + " [" + sql + "]");
  }
}

Statement Database::Prepare(const std::string& sql) {
  {
    std::lock_guard<std::mutex> lock(idle_mutex_);
    if (const auto it = idle_.find(sql); it != idle_.end()) {
      sqlite3_stmt* statement = it->second;
      idle_.erase(it);
      return Statement(*this, statement, sql);
    }
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
    throw DbError(path_ + ": " + ErrorText() + " [" + sql + "]");
  }
  return Statement(*this, statement, sql);
}

Value Database::QueryValue(const std::string& sql) {
  Statement statement = Prepare(sql);
  if (!statement.Step() || statement.ColumnCount() == 0) return {};
  return statement.Get(0);
}

std::int64_t Database::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }

int Database::Changes() const { return sqlite3_changes(db_); }

std::int64_t Database::TotalChanges() const { return sqlite3_total_changes(db_); }

std::vector<std::string> Database::TableNames(bool views) {
  std::vector<std::string> names;
  Statement statement = Prepare(views ? "SELECT name FROM sqlite_master WHERE type IN ('table','view') ORDER BY name"
                                      : "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
  while (statement.Step()) names.push_back(statement.Text(0));
  return names;
}

std::vector<std::string> Database::ColumnNames(const std::string& table) {
  std::vector<std::string> names;
  // The table-valued pragma_table_info() needs SQLite 3.16; SQLCipher 3.4
  // is built on 3.15, so the pragma statement is used. Its argument cannot
  // be bound: table names here are our schema's own, quoted.
  Statement statement = Prepare("PRAGMA table_info(" + QuoteIdentifier(table) + ")");
  // Columns: cid, name, type, notnull, dflt_value, pk. A missing table
  // gives a statement without columns and no rows.
  while (statement.Step()) names.push_back(statement.Text(1));
  return names;
}

bool Database::HasTable(const std::string& table) {
  const std::string wanted = AsciiLower(table);
  for (const std::string& name : TableNames(true)) {
    if (AsciiLower(name) == wanted) return true;
  }
  return false;
}

bool Database::HasColumn(const std::string& table, const std::string& column) {
  const std::string wanted = AsciiLower(column);
  for (const std::string& name : ColumnNames(table)) {
    if (AsciiLower(name) == wanted) return true;
  }
  return false;
}

void CopyDatabase(Database& from, Database& to) {
  sqlite3_backup* backup = sqlite3_backup_init(to.Handle(), "main", from.Handle(), "main");
  if (backup == nullptr)
    throw DbError(from.Path() + " -> " + to.Path() + ": cannot copy: " + sqlite3_errmsg(to.Handle()));
  const int stepped = sqlite3_backup_step(backup, -1);
  const int finished = sqlite3_backup_finish(backup);
  if (stepped != SQLITE_DONE || finished != SQLITE_OK) {
    throw DbError(from.Path() + " -> " + to.Path() +
                  ": cannot copy: " + sqlite3_errstr(stepped != SQLITE_DONE ? stepped : finished));
  }
}

void CopyDatabaseRows(Database& from, Database& to) {
  struct Entry {
    std::string type;
    std::string name;
    std::string sql;
  };
  std::vector<Entry> entries;
  Statement schema = from.Prepare("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid");
  while (schema.Step()) entries.push_back({schema.Text(0), schema.Text(1), schema.Text(2)});
  const auto is_table = [](const Entry& entry) { return entry.type == "table"; };
  const auto internal = [](const Entry& entry) { return entry.name.starts_with("sqlite_"); };
  Transaction transaction(to);
  for (const Entry& entry : entries) {
    if (is_table(entry) && !internal(entry)) to.Exec(entry.sql);
  }
  for (const Entry& entry : entries) {
    if (!is_table(entry) || (internal(entry) && entry.name != "sqlite_sequence")) continue;
    const std::string table = QuoteIdentifier(entry.name);
    const bool has_rowid = !internal(entry);
    Statement rows = from.Prepare("SELECT " + std::string(has_rowid ? "rowid, " : "") + "* FROM " + table);
    std::string columns;
    std::string values;
    for (int column = 0; column < rows.ColumnCount(); ++column) {
      columns +=
          (column == 0 ? "" : ", ") + (has_rowid && column == 0 ? "rowid" : QuoteIdentifier(rows.ColumnName(column)));
      values += (column == 0 ? "?" : ", ?") + std::to_string(column + 1);
    }
    if (!has_rowid) to.Exec("DELETE FROM " + table);
    Statement insert = to.Prepare("INSERT INTO " + table + " (" + columns + ") VALUES (" + values + ")");
    while (rows.Step()) {
      for (int column = 0; column < rows.ColumnCount(); ++column) insert.Bind(column + 1, rows.Get(column));
      insert.Run();
    }
  }
  for (const Entry& entry : entries) {
    if (!is_table(entry)) to.Exec(entry.sql);
  }
  transaction.Commit();
}

}  // namespace kroki::db
