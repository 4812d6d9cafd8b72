/*
 * Builds fixed SELECT statements over the project tables and, for two of them, reads the result
 * into row structs. The statement functions only prepare; nothing runs until a caller steps the
 * result. ReadKume and ReadAlanKontrol step their statement to its end and find columns by the
 * aliases given in the SQL, so an alias must be renamed in both places.
 */
#include "db/queries.h"

#include <utility>

#include "db/names.h"

namespace kroki::db {
namespace {

std::string From(const char* table) { return " FROM " + QuoteIdentifier(table); }

}  // namespace

// For "12_3" instr gives 3, so ADA is "12" and SIRA is 3. ADA sorts as text, which puts "10"
// before "9"; within one ADA a NULL SIRA comes first.
Statement QuKume(Database& database) {
  // instr() is 0 for a key without "_": then ADA is the whole key.
  return database.Prepare(
      "SELECT adi AS Adi, giscode, "
      "CASE WHEN instr(giscode, '_') > 0 THEN substr(giscode, 1, instr(giscode, '_') - 1) ELSE giscode END AS ADA, "
      "CASE WHEN instr(giscode, '_') > 0 THEN CAST(substr(giscode, instr(giscode, '_') + 1) AS INTEGER) END AS SIRA" +
      From(table::kParselKume) + " ORDER BY ADA, SIRA");
}

Statement QrAlanKontrol(Database& database) {
  return database.Prepare(
      "SELECT a.adi AS ADA, round(a.alan, 2) AS AdaAlan, round(sum(p.ALAN), 2) AS TopParselAlan, "
      "round(a.alan - sum(p.ALAN), 2) AS FARK, count(*) AS ParselSay" +
      From(table::kAda) + " AS a JOIN " + QuoteIdentifier(table::kParselGeo) +
      " AS p ON a.adi = p.ADA GROUP BY a.adi, a.alan ORDER BY FARK DESC");
}

Statement AKontrolList(Database& database) { return database.Prepare("SELECT *" + From(table::kAKontrolList)); }

Statement NKontrolList(Database& database) { return database.Prepare("SELECT *" + From(table::kNKontrolList)); }

Statement ParselCakisan(Database& database) { return database.Prepare("SELECT *" + From(table::kParselCakisan)); }

Statement ParselNokta(Database& database) {
  return database.Prepare("SELECT *" + From(table::kParselNokta) + " ORDER BY NoktaAdi");
}

Statement Smalik(Database& database) { return database.Prepare("SELECT *" + From(table::kSmalik)); }

std::vector<KumeRow> ReadKume(Database& database) {
  std::vector<KumeRow> rows;
  Statement statement = QuKume(database);
  // The positions are looked up once, before the loop, as they are the same for each row.
  const int adi = statement.ColumnIndex("Adi");
  const int giscode = statement.ColumnIndex("giscode");
  const int ada = statement.ColumnIndex("ADA");
  const int sira = statement.ColumnIndex("SIRA");
  while (statement.Step()) {
    KumeRow row{statement.Text(adi), statement.Text(giscode), statement.Text(ada), std::nullopt};
    // The NULL test keeps a key without a sheet number apart from sheet 0.
    if (!statement.IsNull(sira)) row.sira = statement.Int(sira);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<AlanKontrolRow> ReadAlanKontrol(Database& database) {
  std::vector<AlanKontrolRow> rows;
  Statement statement = QrAlanKontrol(database);
  const int ada = statement.ColumnIndex("ADA");
  const int ada_alan = statement.ColumnIndex("AdaAlan");
  const int top_parsel_alan = statement.ColumnIndex("TopParselAlan");
  const int fark = statement.ColumnIndex("FARK");
  const int parsel_say = statement.ColumnIndex("ParselSay");
  while (statement.Step()) {
    rows.push_back({statement.Text(ada), statement.Double(ada_alan), statement.Double(top_parsel_alan),
                    statement.Double(fark), statement.Int(parsel_say)});
  }
  return rows;
}

}  // namespace kroki::db
