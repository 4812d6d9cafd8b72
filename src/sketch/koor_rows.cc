/*
 * Writes and looks up the koor table's rows, and fixes how a coordinate is rounded, so that stored
 * numbers and displayed texts agree.
 */
#include "sketch/koor_rows.h"

#include "host/numbers.h"

#include "db/names.h"

namespace kroki::sketch {

void ClearKoorRows(db::Database& database) { database.Prepare(std::string("DELETE FROM ") + db::table::kKoor).Run(); }

bool HasKoorRow(db::Database& database, const std::string& name) {
  db::Statement find = database.Prepare(std::string("SELECT 1 FROM ") + db::table::kKoor + " WHERE ADI = ?1 LIMIT 1");
  find.BindAll(name);
  return find.Step();
}

std::string KoorText(double value) { return host::FormatFixed(value, 2); }

// For example 4.567 becomes "4.57" and then 4.57; if the text does not parse, the unrounded value
// is kept.
double KoorValue(double value) {
  // Through the text, so the stored value is exactly the one the sketch
  // shows (to_chars and from_chars round correctly both ways).
  return host::ParseDouble(KoorText(value)).value_or(value);
}

// Does not look for an existing row of the same name; a caller that wants each name once asks
// HasKoorRow first.
void InsertKoorRow(db::Database& database, const std::string& giscode, const std::string& name,
                   const host::HostCoord& point, std::optional<long long> noktano) {
  db::Statement insert = database.Prepare(std::string("INSERT INTO ") + db::table::kKoor +
                                          " (noktano, adano, ADI, y, x) VALUES (?1, ?2, ?3, ?4, ?5)");
  insert.Bind(1, noktano ? db::Value{static_cast<std::int64_t>(*noktano)} : db::Value{});
  insert.Bind(2, giscode).Bind(3, name).Bind(4, KoorValue(point.Y())).Bind(5, KoorValue(point.X()));
  insert.Run();
}

}  // namespace kroki::sketch
