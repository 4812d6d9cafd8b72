/*
 * Keeps the neighbour-name list as rows whose rowid order is the list order, and answers which
 * report name belongs to a name. Loading and replacing are a round trip: the vector is written
 * front to back and read back by rowid. The single lookup runs the same prepared statement that
 * callers with many names can hold and rebind.
 */
#include "db/neighbour_names.h"

#include "db/db_error.h"
#include "db/names.h"

namespace kroki::db {
namespace {

namespace column = listekomsuad;

std::string Table() { return QuoteIdentifier(table::kListeKomsuAd); }

}  // namespace

std::vector<NeighbourName> LoadNeighbourNames(Database& database) {
  std::vector<NeighbourName> names;
  Statement rows = database.Prepare(std::string("SELECT ") + column::kKomsuAdi + ", " + column::kKomsuRaporAdi +
                                    " FROM " + Table() + " ORDER BY rowid");
  while (rows.Step()) {
    // A NULL in either column is read as an empty string, so a loaded list written back stores
    // empty text there instead of NULL.
    names.push_back({rows.IsNull(0) ? "" : rows.Text(0), rows.IsNull(1) ? "" : rows.Text(1)});
  }
  return names;
}

void ReplaceNeighbourNames(Database& database, const std::vector<NeighbourName>& names) {
  // Opened before the DELETE, so that an insert that throws leaves before Commit and the old rows
  // stay.
  Transaction transaction(database);
  database.Exec("DELETE FROM " + Table());
  Statement insert = database.Prepare("INSERT INTO " + Table() + " (" + column::kKomsuAdi + ", " +
                                      column::kKomsuRaporAdi + ") VALUES (?1, ?2)");
  for (std::size_t i = 0; i < names.size(); ++i) {
    try {
      insert.BindAll(names[i].name, names[i].report_name).Run();
    } catch (const DbError& e) {
      throw DbError("neighbour name " + std::to_string(i + 1) + " (\"" + names[i].name + "\"): " + e.what());
    }
  }
  transaction.Commit();
}

int ClearNeighbourNames(Database& database) {
  database.Exec("DELETE FROM " + Table());
  return database.Changes();
}

// Rows with a NULL report name are passed over as well as empty ones, because NULL <> '' is not
// true in SQL. With the rows (A, ''), (A, X), (A, Y) the lookup of A gives X.
Statement PrepareReportNameLookup(Database& database) {
  return database.Prepare(std::string("SELECT ") + column::kKomsuRaporAdi + " FROM " + Table() + " WHERE " +
                          column::kKomsuAdi + " = ?1 AND " + column::kKomsuRaporAdi + " <> '' ORDER BY rowid LIMIT 1");
}

std::optional<std::string> ReportNameOf(Database& database, const std::string& name) {
  Statement lookup = PrepareReportNameLookup(database);
  lookup.BindAll(name);
  if (!lookup.Step()) return std::nullopt;
  return lookup.Text(0);
}

}  // namespace kroki::db
