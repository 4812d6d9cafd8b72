// The settings profile: one row of FIRMA, read and edited column by column.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"

namespace kroki::db {

// Columns of FIRMA that the operations read, spelled as the schema spells
// them. The profile holds every other column too (by name).
namespace firma {
inline constexpr const char* kId = "ID";
inline constexpr const char* kKoorDigit = "Koor_digit";
inline constexpr const char* kTampon = "Tampon";
inline constexpr const char* kMaxObje = "MaxObje";
inline constexpr const char* kEBOran = "EBOran";
inline constexpr const char* kKosegen = "Kosegen";
inline constexpr const char* kBalastroCap = "BalastroCap";
inline constexpr const char* kKrokiSablon = "Kroki_Sablon";
inline constexpr const char* kKayitYeri = "Kayit_yeri";
// The template's paper corners and the sketch centre, in template units.
inline constexpr const char* kSablonSolAltX = "SABLONSOLALT_X";
inline constexpr const char* kSablonSolAltY = "SABLONSOLALT_Y";
inline constexpr const char* kSablonSagUstX = "SABLONSAGUST_X";
inline constexpr const char* kSablonSagUstY = "SABLONSAGUST_Y";
inline constexpr const char* kMerkezX = "MERKEZ_X";
inline constexpr const char* kMerkezY = "MERKEZ_Y";
inline constexpr const char* kKoorYaziBoy = "KoorYaziBoy";
inline constexpr const char* kDoluluk = "Doluluk";
inline constexpr const char* kKomsuluk = "Komsuluk";
inline constexpr const char* kOranti = "Oranti";
}  // namespace firma

// The most objects a sheet may carry (MaxObje): the division counts loads
// in an int.
inline constexpr std::int64_t kMaxObjeLimit = std::numeric_limits<int>::max();

// A FIRMA row as a map from column to value, with the declared kind of each
// column. Column names are compared without regard to case and are always
// checked against the table's actual columns: a name that the user typed is
// never pasted into SQL, only the table's own spelling of it.
class Profile {
 public:
  // Reads the row with this ID. Throws DbError naming the ID when FIRMA has
  // no such row.
  static Profile Load(Database& database, std::int64_t id);

  std::int64_t Id() const { return id_; }

  // The table's columns in table order, as the schema spells them.
  const std::vector<std::string>& Columns() const { return columns_; }
  // The table's spelling of a column; nothing when FIRMA has no such
  // column.
  std::optional<std::string> FindColumn(std::string_view column) const;
  bool Has(std::string_view column) const { return FindColumn(column).has_value(); }
  // True for a column declared as binary (BLOB). Throws DbError for an
  // unknown column.
  bool IsBinary(std::string_view column) const;

  // The stored value (monostate for NULL). Throws DbError naming the column
  // when FIRMA has no such column.
  const Value& Get(std::string_view column) const;
  // Typed reads: NULL reads as "", 0, 0.0 and false; numbers stored as text
  // are converted; a double read as an integer rounds half to even.
  std::string Text(std::string_view column) const;
  std::int64_t Int(std::string_view column) const;
  double Double(std::string_view column) const;
  // Yes/no columns: any value other than 0 is true (Jet stores true as -1).
  bool Flag(std::string_view column) const;

  // Changes a value in this copy; Save stores it. Throws DbError for an
  // unknown column or for ID, and for a MaxObje that is not a whole number
  // from 1 to kMaxObjeLimit.
  void Set(std::string_view column, Value value);
  // Sets a column from text as a user writes it, converted to the column's
  // kind: integer columns take whole numbers or true/false, real columns
  // numbers, text columns the text as it is; an empty text clears a
  // numeric column (NULL). Throws DbError naming the column and the text
  // when it does not fit, and for binary columns.
  void SetFromText(std::string_view column, std::string_view text);
  // True when Set changed something since the row was read or saved.
  bool Modified() const { return !changed_.empty(); }

  // The profile options the operations read most.
  int KoorDigit() const { return static_cast<int>(Int(firma::kKoorDigit)); }
  int Tampon() const { return static_cast<int>(Int(firma::kTampon)); }
  // The stored MaxObje; throws DbError when it is not a whole number from 1
  // to kMaxObjeLimit (a database written by another program may hold
  // anything).
  int MaxObje() const;
  double EBOran() const { return Double(firma::kEBOran); }
  int Kosegen() const { return static_cast<int>(Int(firma::kKosegen)); }
  double BalastroCap() const { return Double(firma::kBalastroCap); }
  std::string KrokiSablon() const { return Text(firma::kKrokiSablon); }
  std::string KayitYeri() const { return Text(firma::kKayitYeri); }
  double KoorYaziBoy() const { return Double(firma::kKoorYaziBoy); }

 private:
  friend void SaveProfile(Database& database, Profile& profile);
  Profile() = default;
  std::size_t IndexOf(std::string_view column) const;

  std::int64_t id_ = 0;
  std::vector<std::string> columns_;
  std::vector<std::string> kinds_;  // declared kinds (INTEGER, REAL, TEXT, BLOB)
  std::vector<Value> values_;
  std::vector<std::size_t> changed_;  // indices of changed columns
};

// Stores the changed columns of the profile ("Kaydet"); does nothing when
// nothing changed. Throws DbError when the row is gone.
void SaveProfile(Database& database, Profile& profile);

// The profile IDs of FIRMA in ascending order.
std::vector<std::int64_t> ProfileIds(Database& database);
// The first profile by ID. Throws DbError when FIRMA has no row.
std::int64_t FirstProfileId(Database& database);
// The given profile when FIRMA has it, the first one when id is nothing.
// Throws DbError naming the ID when there is no such row.
std::int64_t ChooseProfile(Database& database, std::optional<std::int64_t> id);

// Records the current profile in kroki_meta ('current_profile'), so that
// the ranking view qrparam1 uses its weights.
void SetCurrentProfile(Database& database, std::int64_t id);
// The recorded current profile, if any.
std::optional<std::int64_t> RecordedCurrentProfile(Database& database);

// Records the EPSG code of the coordinate system the project's drawing is
// in (kroki_meta 'crs'), as an import into the national grid knows it.
void SetProjectCrs(Database& database, int epsg);
// The recorded coordinate system, if any.
std::optional<int> ProjectCrs(Database& database);

}  // namespace kroki::db
