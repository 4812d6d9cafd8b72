#include "sketch/koor_rows.h"

#include <cstdio>

#include "db/names.h"

namespace kroki::sketch {

void ClearKoorRows(db::Database& database) { database.Prepare(std::string("DELETE FROM ") + db::table::kKoor).Run(); }

bool HasKoorRow(db::Database& database, const std::string& name) {
  db::Statement find = database.Prepare(std::string("SELECT 1 FROM ") + db::table::kKoor + " WHERE ADI = ?1 LIMIT 1");
  find.BindAll(name);
  return find.Step();
}

std::string KoorText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

void InsertKoorRow(db::Database& database, const std::string& giscode, const std::string& name,
                   const host::HostCoord& point, std::optional<long long> noktano) {
  db::Statement insert = database.Prepare(std::string("INSERT INTO ") + db::table::kKoor +
                                          " (noktano, adano, ADI, y, x) VALUES (?1, ?2, ?3, ?4, ?5)");
  insert.Bind(1, noktano ? db::Value{static_cast<std::int64_t>(*noktano)} : db::Value{});
  insert.Bind(2, giscode).Bind(3, name).Bind(4, KoorText(point.Y())).Bind(5, KoorText(point.X()));
  insert.Run();
}

}  // namespace kroki::sketch
