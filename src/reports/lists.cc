/*
 * Reads the check lists from the database into sheets and saves them as workbooks. LoadList picks
 * the query and the visible columns for an id, Read runs the query and collects the cells, and
 * ExportList passes the result to the workbook writer. ListNames is the one source of ids, names
 * and captions, which both FindList and LoadList search.
 */
#include "reports/lists.h"

#include <utility>

#include "db/names.h"
#include "db/queries.h"
#include "reports/xls_writer.h"

namespace kroki::reports {
namespace {

// A visible column: the statement's column and the caption over it.
struct ListColumn {
  // Must be a column name of the statement it is used with, as Read looks the position up by it.
  const char* field;
  const char* caption;
};

// Keeps the stored type, so that numbers can still be calculated with in the spreadsheet. A value
// that is neither text, integer nor double becomes an empty cell.
Cell CellOf(const db::Value& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return Cell(*text);
  if (const auto* i = std::get_if<std::int64_t>(&value)) return Cell(*i);
  if (const auto* d = std::get_if<double>(&value)) return Cell(*d);
  return Cell();
}

// Positions are looked up by name once, before the first step. The statement may therefore return
// its columns in another order or have more of them, and those not listed are left out.
Sheet Read(db::Statement statement, const char* caption, const std::vector<ListColumn>& columns) {
  Sheet sheet;
  sheet.name = caption;
  std::vector<int> positions;
  for (const ListColumn& column : columns) {
    sheet.captions.emplace_back(column.caption);
    positions.push_back(statement.ColumnIndex(column.field));
  }
  while (statement.Step()) {
    std::vector<Cell> row;
    for (int position : positions) row.push_back(CellOf(statement.Get(position)));
    sheet.rows.push_back(std::move(row));
  }
  return sheet;
}

db::Statement NeighbourNames(db::Database& database) {
  // Without the ORDER BY, SQLite promises no order of the rows.
  return database.Prepare("SELECT * FROM " + db::QuoteIdentifier(db::table::kListeKomsuAd) + " ORDER BY rowid");
}

}  // namespace

const std::vector<ListName>& ListNames() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const std::vector<ListName> names = {
      {ListId::kAlan, "alan", "Alan Kontrolü"},
      {ListId::kCakisanParsel, "cakisan-parsel", "Çakışan Parseller"},
      {ListId::kNokta, "nokta", "Nokta Kontrolleri"},
      {ListId::kCakisanObje, "cakisan-obje", "Çakışan Objeler"},
      {ListId::kKoordinat, "koordinat", "Koordinat Listesi"},
      {ListId::kKomsuAdi, "komsu-adi", "Komşu Adı"},
  };
  return names;
}

std::optional<ListId> FindList(std::string_view name) {
  for (const ListName& list : ListNames()) {
    // The whole name must match, including case: "alan" is found, "Alan" is not.
    if (name == list.name) return list.id;
  }
  return std::nullopt;
}

Sheet LoadList(db::Database& database, ListId id) {
  // Stays empty if the id is missing from ListNames, so a new list needs an entry there as well as
  // a case below.
  const char* caption = "";
  for (const ListName& list : ListNames()) {
    if (list.id == id) caption = list.caption;
  }
  switch (id) {
    case ListId::kAlan:
      return Read(db::QrAlanKontrol(database), caption,
                  {{"ADA", "Ada No"},
                   {"AdaAlan", "Ada Alan"},
                   {"TopParselAlan", "Toplam Parsel Alan"},
                   {"FARK", "Fark"},
                   {"ParselSay", "Parsel Sayısı"}});
    case ListId::kCakisanParsel:
      return Read(db::AKontrolList(database), caption,
                  {{"HATATIP", "Hata"}, {"PARSEL1", "Parsel 1"}, {"PARSEL2", "Parsel 2"}, {"CAKISMA", "Çakışma m2"}});
    case ListId::kNokta:
      return Read(db::NKontrolList(database), caption,
                  {{"HATATIP", "Hata"}, {"PARSEL1", "Parsel"}, {"NoktaNo", "NoktaNo"}});
    case ListId::kCakisanObje:
      return Read(db::ParselCakisan(database), caption, {{"TABAKA", "Tabaka Adı"}, {"PARSEL", "Parsel No"}});
    case ListId::kKoordinat:
      // y is the easting (Y), x the northing (X).
      return Read(db::ParselNokta(database), caption,
                  {{"ADA", "ADA"},
                   {"PARSEL", "PARSEL"},
                   {"y", "Y"},
                   {"x", "X"},
                   {"NoktaAdi", "NOKTA ADI"},
                   {"Tip", "TİP"},
                   {"TABAKA", "TABAKA"}});
    case ListId::kKomsuAdi:
      // Leaves the switch for the return below it, which gives the function a result on every
      // path.
      break;
  }
  return Read(NeighbourNames(database), caption,
              {{db::listekomsuad::kKomsuAdi, "Komşu Adı"}, {db::listekomsuad::kKomsuRaporAdi, "Komşu Kroki Adı"}});
}

std::string ExportList(db::Database& database, ListId id, const std::string& path) {
  // The extension is settled first, so that the path written and the path returned are the same.
  const std::string target = WithXlsExtension(path);
  // The list is read completely before the writer is called, so a failing query does not touch the
  // file.
  WriteXls(target, {LoadList(database, id)});
  return target;
}

}  // namespace kroki::reports
