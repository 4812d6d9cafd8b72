/*
 * Holds one FIRMA row in memory, converts its values between the stored types and what callers ask
 * for, and writes back just the columns that were set. Load fills columns, kinds and values as
 * parallel vectors, so one index from IndexOf serves all three, and the list of changed columns
 * stores such indices too. The edits go through Set, which checks them and marks the column, and
 * reach the database with SaveProfile. The free functions at the end pick a profile by ID and keep
 * two project-wide entries, the current profile and the coordinate system, as key/value rows in
 * kroki_meta.
 */
#include "db/profile.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "db/names.h"
#include "host/numbers.h"

namespace kroki::db {
namespace {

// Declared kind of a column reduced to the storage classes we write.
enum class Kind { kInteger, kReal, kText, kBlob };

// Matches parts of the declared type without regard to case, in a fixed order where the first hit
// wins: "INTEGER" and "smallint" give kInteger, "DOUBLE PRECISION" gives kReal. Whatever matches
// nothing, such as "VARCHAR(50)" or an empty declaration, counts as text.
Kind KindOf(const std::string& declared) {
  const std::string lower = AsciiLower(declared);
  if (lower.find("int") != std::string::npos) return Kind::kInteger;
  if (lower.find("real") != std::string::npos || lower.find("floa") != std::string::npos ||
      lower.find("doub") != std::string::npos) {
    return Kind::kReal;
  }
  if (lower.find("blob") != std::string::npos) return Kind::kBlob;
  return Kind::kText;
}

// The key under which kroki_meta records the current profile; the view
// qrparam1 reads it.
constexpr const char* kCurrentProfileKey = "current_profile";
// The key under which kroki_meta records the drawing's coordinate system.
constexpr const char* kCrsKey = "crs";

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The whole text must be the number: "12" gives 12, while "12 ", "+12", "12.0", an empty text and
// a value beyond 64 bits give nothing.
std::optional<std::int64_t> ParseInteger(std::string_view text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::optional<double> ParseReal(std::string_view text) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  // from_chars accepts "inf" and "nan" as numbers, so they are turned away here. The ptr check
  // refuses leftovers: "1,5" stops at the comma and gives nothing, whatever the locale.
  if (error != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The message for a MaxObje out of range; value as the user wrote it.
std::string MaxObjeRangeMessage(const std::string& value) {
  return std::string(table::kFirma) + "." + firma::kMaxObje + ": " + Quoted(value) +
         " is not a whole number from 1 to " + std::to_string(kMaxObjeLimit) +
         " (the most objects one sheet may carry)";
}

// A MaxObje value as the division can use it: a whole number (or a text or
// real holding one) from 1 to kMaxObjeLimit.
std::optional<int> UsableMaxObje(const Value& value) {
  // Stays empty for NULL and binary values, which are therefore refused. The real 250.0 gives 250
  // and 250.5 nothing; the text "250" gives 250, but "250.0" nothing, since text is parsed
  // strictly as an integer.
  std::optional<std::int64_t> whole;
  if (const auto* i = std::get_if<std::int64_t>(&value)) whole = *i;
  if (const auto* d = std::get_if<double>(&value);
      d && std::isfinite(*d) && *d == std::floor(*d) && std::fabs(*d) <= static_cast<double>(kMaxObjeLimit)) {
    // The size test above comes before this cast because converting a double that does not fit the
    // integer type is undefined.
    whole = static_cast<std::int64_t>(*d);
  }
  if (const auto* text = std::get_if<std::string>(&value)) whole = ParseInteger(*text);
  if (!whole || *whole < 1 || *whole > kMaxObjeLimit) return std::nullopt;
  return static_cast<int>(*whole);
}

// Used for error messages only. NULL and binary values have no text here, so the message shows
// them as "".
std::string ValueText(const Value& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&value)) return host::FormatFixed(*d, 6);
  return "";
}

}  // namespace

Profile Profile::Load(Database& database, std::int64_t id) {
  Profile profile;
  profile.id_ = id;
  // The table's own columns and kinds: the only names ever used as
  // identifiers when the row is saved.
  // (The pragma statement, not pragma_table_info(): SQLCipher's SQLite is
  // older than the table-valued pragmas. The table name is our own.)
  Statement info = database.Prepare("PRAGMA table_info(" + QuoteIdentifier(table::kFirma) + ")");
  while (info.Step()) {  // cid, name, type, notnull, dflt_value, pk
    profile.columns_.push_back(info.Text(1));
    profile.kinds_.push_back(info.Text(2));
  }
  if (profile.columns_.empty())
    throw DbError(database.Path() + ": the database has no settings table " + table::kFirma);

  Statement row = database.Prepare(std::string("SELECT * FROM ") + table::kFirma + " WHERE ID = ?1");
  row.BindAll(id);
  if (!row.Step()) throw DbError(database.Path() + ": there is no settings profile with ID " + std::to_string(id));
  profile.values_.resize(profile.columns_.size());
  for (std::size_t i = 0; i < profile.columns_.size(); ++i) profile.values_[i] = row.Get(profile.columns_[i]);
  return profile;
}

std::optional<std::string> Profile::FindColumn(std::string_view column) const {
  const std::string wanted = AsciiLower(column);
  for (const std::string& name : columns_) {
    if (AsciiLower(name) == wanted) return name;
  }
  return std::nullopt;
}

// The throwing counterpart of FindColumn. Get, IsBinary, Set and SetFromText all resolve names
// here, so an unknown column fails the same way in each of them.
std::size_t Profile::IndexOf(std::string_view column) const {
  const std::string wanted = AsciiLower(column);
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (AsciiLower(columns_[i]) == wanted) return i;
  }
  throw DbError(std::string("the settings table ") + table::kFirma + " has no column " + Quoted(column));
}

bool Profile::IsBinary(std::string_view column) const { return KindOf(kinds_[IndexOf(column)]) == Kind::kBlob; }

const Value& Profile::Get(std::string_view column) const { return values_[IndexOf(column)]; }

std::string Profile::Text(std::string_view column) const {
  const Value& value = Get(column);
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&value)) {
    char buffer[32];
    // Writes the shortest text that reads back as the same double, so 0.1 gives "0.1"; 32
    // characters are enough for any double in this form.
    const auto [ptr, error] = std::to_chars(buffer, buffer + sizeof buffer, *d);
    return error == std::errc() ? std::string(buffer, ptr) : std::string();
  }
  return "";
}

std::int64_t Profile::Int(std::string_view column) const {
  const Value& value = Get(column);
  if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
  if (const auto* d = std::get_if<double>(&value)) return static_cast<std::int64_t>(std::nearbyint(*d));
  if (const auto* text = std::get_if<std::string>(&value)) {
    // The integer parse goes first so that long whole numbers keep all their digits; above 2^53 a
    // double could not hold each of them. Text such as "2.5" then goes through the real parse and
    // gives 2, "3.5" gives 4, and text that is no number gives 0.
    if (const auto i = ParseInteger(*text)) return *i;
    if (const auto d = ParseReal(*text)) return static_cast<std::int64_t>(std::nearbyint(*d));
  }
  return 0;
}

double Profile::Double(std::string_view column) const {
  const Value& value = Get(column);
  if (const auto* d = std::get_if<double>(&value)) return *d;
  if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
  if (const auto* text = std::get_if<std::string>(&value)) {
    if (const auto d = ParseReal(*text)) return *d;
  }
  return 0.0;
}

// Unlike Int, which turns NULL or unreadable text into 0, this throws, so a caller never gets a
// limit below 1.
int Profile::MaxObje() const {
  const Value& value = Get(firma::kMaxObje);
  if (const std::optional<int> usable = UsableMaxObje(value)) return *usable;
  throw DbError("the settings profile " + std::to_string(id_) + " holds " + MaxObjeRangeMessage(ValueText(value)));
}

bool Profile::Flag(std::string_view column) const { return Int(column) != 0; }

// All checks come before the assignment, so a refused value leaves the profile and its list of
// changes as they were. Setting a value equal to the stored one still marks the column as changed.
void Profile::Set(std::string_view column, Value value) {
  const std::size_t index = IndexOf(column);
  if (AsciiLower(columns_[index]) == AsciiLower(firma::kId)) {
    throw DbError("the profile key ID cannot be changed");
  }
  if (AsciiLower(columns_[index]) == AsciiLower(firma::kMaxObje) && !UsableMaxObje(value)) {
    throw DbError(MaxObjeRangeMessage(ValueText(value)));
  }
  values_[index] = std::move(value);
  // Each index is listed once, however often the column is set; SaveProfile makes one assignment
  // and one placeholder per entry.
  for (std::size_t changed : changed_) {
    if (changed == index) return;
  }
  changed_.push_back(index);
}

// Converts by the declared kind and hands the result to Set, whose rules still apply. For a
// numeric MaxObje column, "0" converts but is then refused as out of range, and so is an empty
// text, although it clears other numeric columns.
void Profile::SetFromText(std::string_view column, std::string_view text) {
  const std::size_t index = IndexOf(column);
  const std::string& name = columns_[index];
  const Kind kind = KindOf(kinds_[index]);
  // Always throws, so the lines after a call to it can rely on the parsed value being there.
  const auto fail = [&](const std::string& expected) {
    throw DbError(table::kFirma + ("." + name) + ": " + Quoted(text) + " is not " + expected);
  };
  switch (kind) {
    case Kind::kText:
      // An empty text is stored as an empty string here, not as NULL as for the numeric kinds.
      Set(name, std::string(text));
      return;
    case Kind::kBlob:
      throw DbError(table::kFirma + ("." + name) + " holds binary data and cannot be set from text");
    case Kind::kInteger: {
      if (text.empty()) return Set(name, Value{});
      const std::string lower = AsciiLower(text);
      if (lower == "true" || lower == "yes") return Set(name, std::int64_t{1});
      if (lower == "false" || lower == "no") return Set(name, std::int64_t{0});
      const auto value = ParseInteger(text);
      if (!value) fail("a whole number (or true/false)");
      return Set(name, *value);
    }
    case Kind::kReal: {
      if (text.empty()) return Set(name, Value{});
      const auto value = ParseReal(text);
      if (!value) fail("a number");
      return Set(name, *value);
    }
  }
}

void SaveProfile(Database& database, Profile& profile) {
  if (!profile.Modified()) return;
  // Identifiers come from the table's own column list (PRAGMA table_info),
  // never from the caller; the values are bound.
  std::string sql = std::string("UPDATE ") + table::kFirma + " SET ";
  // Placeholders follow the order of changed_, and the row's ID takes the number after the last
  // one. With Tampon and then Doluluk changed, the statement sets Tampon to ?1 and Doluluk to ?2
  // where ID is ?3; the binding below must keep the same order.
  for (std::size_t i = 0; i < profile.changed_.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += QuoteIdentifier(profile.columns_[profile.changed_[i]]) + " = ?" + std::to_string(i + 1);
  }
  sql += " WHERE ID = ?" + std::to_string(profile.changed_.size() + 1);
  Transaction transaction(database);
  Statement update = database.Prepare(sql);
  for (std::size_t i = 0; i < profile.changed_.size(); ++i) {
    update.Bind(static_cast<int>(i + 1), profile.values_[profile.changed_[i]]);
  }
  update.Bind(static_cast<int>(profile.changed_.size() + 1), profile.id_);
  update.Run();
  // An UPDATE that matches no row is no error to SQLite, so the count is what reveals a deleted
  // profile. Throwing here skips both the commit and the clearing below, and the profile still
  // counts as modified.
  if (database.Changes() != 1) {
    throw DbError(database.Path() + ": the settings profile with ID " + std::to_string(profile.id_) + " is gone");
  }
  transaction.Commit();
  // Cleared only after the commit, so that a save that failed can be repeated with the same
  // changes.
  profile.changed_.clear();
}

std::vector<std::int64_t> ProfileIds(Database& database) {
  std::vector<std::int64_t> ids;
  Statement select = database.Prepare(std::string("SELECT ID FROM ") + table::kFirma + " ORDER BY ID");
  while (select.Step()) ids.push_back(select.Int(0));
  return ids;
}

std::int64_t FirstProfileId(Database& database) {
  // MIN over an empty table returns one row holding NULL, not an integer, and so leads to the
  // error below.
  const Value first = database.QueryValue(std::string("SELECT MIN(ID) FROM ") + table::kFirma);
  if (const auto* id = std::get_if<std::int64_t>(&first)) return *id;
  throw DbError(database.Path() + ": the settings table " + std::string(table::kFirma) + " has no profile");
}

std::int64_t ChooseProfile(Database& database, std::optional<std::int64_t> id) {
  if (!id) return FirstProfileId(database);
  Statement select = database.Prepare(std::string("SELECT ID FROM ") + table::kFirma + " WHERE ID = ?1");
  select.BindAll(*id);
  if (!select.Step()) throw DbError(database.Path() + ": there is no settings profile with ID " + std::to_string(*id));
  return *id;
}

// The table must exist before the insert, hence the CREATE first. An ID that is already recorded
// is not written again. As key is the primary key, INSERT OR REPLACE keeps a single row for it.
void SetCurrentProfile(Database& database, std::int64_t id) {
  database.Exec(std::string("CREATE TABLE IF NOT EXISTS ") + table::kKrokiMeta + " (key TEXT PRIMARY KEY, value)");
  if (RecordedCurrentProfile(database) == id) return;
  database.Prepare(std::string("INSERT OR REPLACE INTO ") + table::kKrokiMeta + " (key, value) VALUES (?1, ?2)")
      .BindAll(std::string(kCurrentProfileKey), id)
      .Run();
}

std::optional<std::int64_t> RecordedCurrentProfile(Database& database) {
  // Preparing a SELECT on a missing table would throw, so a database without kroki_meta is
  // answered here as having nothing recorded.
  if (!database.HasTable(table::kKrokiMeta)) return std::nullopt;
  Statement select =
      database.Prepare(std::string("SELECT CAST(value AS INTEGER) FROM ") + table::kKrokiMeta + " WHERE key = ?1");
  select.BindAll(std::string(kCurrentProfileKey));
  // The value column has no declared type and may hold text; the CAST reads "3" as 3. NULL stays
  // NULL through the CAST and counts as not recorded.
  if (select.Step() && !select.IsNull(0)) return select.Int(0);
  return std::nullopt;
}

// Creates the same table as SetCurrentProfile, so either may run first. The two entries have
// different keys and do not overwrite each other.
void SetProjectCrs(Database& database, int epsg) {
  database.Exec(std::string("CREATE TABLE IF NOT EXISTS ") + table::kKrokiMeta + " (key TEXT PRIMARY KEY, value)");
  database.Prepare(std::string("INSERT OR REPLACE INTO ") + table::kKrokiMeta + " (key, value) VALUES (?1, ?2)")
      .BindAll(std::string(kCrsKey), std::int64_t{epsg})
      .Run();
}

std::optional<int> ProjectCrs(Database& database) {
  if (!database.HasTable(table::kKrokiMeta)) return std::nullopt;
  Statement select =
      database.Prepare(std::string("SELECT CAST(value AS INTEGER) FROM ") + table::kKrokiMeta + " WHERE key = ?1");
  select.BindAll(std::string(kCrsKey));
  // No row and a NULL value both mean that no coordinate system is recorded; the caller gets
  // nothing, not 0.
  if (select.Step() && !select.IsNull(0)) return static_cast<int>(select.Int(0));
  return std::nullopt;
}

}  // namespace kroki::db
