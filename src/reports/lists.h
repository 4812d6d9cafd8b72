// The six lists of the checks page as data: the columns the user sees with
// their captions, and every row. The grids of the desktop show them and
// "Excele Gönder" writes them to a spreadsheet.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"
#include "reports/spreadsheet.h"

namespace kroki::reports {

enum class ListId {
  kAlan,           // "Alan Kontrolü": the area check
  kCakisanParsel,  // "Çakışan Parseller": overlapping parcels
  kNokta,          // "Nokta Kontrolleri": point problems
  kCakisanObje,    // "Çakışan Objeler": parcels touching listed layers
  kKoordinat,      // "Koordinat Listesi": the recorded points
  kKomsuAdi,       // "Komşu Adı": neighbour names
};

// The lists in the order of the page, with the ids the command line takes.
struct ListName {
  ListId id;
  const char* name;     // "alan", "cakisan-parsel", ...
  const char* caption;  // the list's tab caption
};
const std::vector<ListName>& ListNames();
// The list of a command-line id; nothing for an unknown one.
std::optional<ListId> FindList(std::string_view name);

// The list read from the database: named after its tab caption, the
// visible columns' captions, every row (numbers as numbers, texts as
// texts, NULL as an empty cell), in the order the grid shows them.
Sheet LoadList(db::Database& database, ListId id);

// Writes the list to path as an .xls workbook, ".xls" appended when the
// name does not end so; returns the path written. Throws ReportError or
// host::FileError.
std::string ExportList(db::Database& database, ListId id, const std::string& path);

}  // namespace kroki::reports
