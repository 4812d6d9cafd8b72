/*
 * Reads pairs of names from the first sheet of a workbook and stores them as the database's list.
 * FindColumn turns each heading of the first row into a column index, and ReadNeighbourNames
 * applies both indexes to the rows below. ImportNeighbourNames reads everything before it touches
 * the database, so a bad workbook throws GisError while the stored list is still unchanged.
 */
#include "gis/neighbour_names.h"

#include <optional>
#include <string_view>

#include "gis/gis_error.h"
#include "gis/spreadsheet.h"
#include "host/utf8.h"

namespace kroki::gis {
namespace {

// Returns a view into the caller's text, which must outlive the result.
std::string_view Trimmed(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

bool IsValidUtf8(std::string_view text) {
  // The loop has no step of its own; NextUtf8 moves i past each character.
  for (std::size_t i = 0; i < text.size();) {
    if (!host::NextUtf8(text, i)) return false;
  }
  return true;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The column of a heading in the heading row.
std::size_t FindColumn(const std::string& path, const SheetTable& table, const char* heading) {
  std::optional<std::size_t> found;
  // Needs at least one row, which ReadNeighbourNames makes sure of before it calls.
  const std::vector<std::string>& headings = table.rows.front().cells;
  for (std::size_t i = 0; i < headings.size(); ++i) {
    if (Trimmed(headings[i]) != heading) continue;
    // The search goes on after a hit, since a second column with the same heading would leave open
    // which of them is meant.
    if (found) {
      throw GisError(path + ": the heading " + Quoted(heading) + " stands in two columns of the sheet " +
                     Quoted(table.sheet));
    }
    found = i;
  }
  if (found) return *found;
  std::string seen;
  for (const std::string& text : headings) {
    if (!Trimmed(text).empty()) seen += (seen.empty() ? "" : ", ") + Quoted(Trimmed(text));
  }
  throw GisError(path + ": the sheet " + Quoted(table.sheet) + " has no column " + Quoted(heading) +
                 " (its first row holds " + (seen.empty() ? std::string("no headings") : seen) + ")");
}

}  // namespace

std::vector<db::NeighbourName> ReadNeighbourNames(const std::string& path) {
  const SheetTable table = ReadFirstSheet(path);
  if (table.rows.empty()) {
    throw GisError(path + ": the sheet " + Quoted(table.sheet) + " is empty; its first row must hold the headings " +
                   Quoted(kNameHeading) + " and " + Quoted(kReportNameHeading));
  }
  const std::size_t name_column = FindColumn(path, table, kNameHeading);
  const std::size_t report_column = FindColumn(path, table, kReportNameHeading);
  std::vector<db::NeighbourName> names;
  for (std::size_t r = 1; r < table.rows.size(); ++r) {
    const SheetRow& row = table.rows[r];
    const auto cell = [&](std::size_t column, const char* heading) {
      // A row may hold fewer cells than the heading row; a cell beyond its end counts as empty.
      const std::string text = column < row.cells.size() ? row.cells[column] : std::string();
      if (!IsValidUtf8(text)) {
        throw GisError(path + ": row " + std::to_string(row.number) + " of the sheet " + Quoted(table.sheet) +
                       ": the cell under " + Quoted(heading) + " is not valid text");
      }
      return text;
    };
    // Both cells are checked for valid text before the row can be left out. They are kept as they
    // stand, spaces included; only headings are trimmed.
    db::NeighbourName pair{cell(name_column, kNameHeading), cell(report_column, kReportNameHeading)};
    if (pair.name.empty() && pair.report_name.empty()) continue;
    names.push_back(std::move(pair));
  }
  return names;
}

int ImportNeighbourNames(db::Database& database, const std::string& path) {
  const std::vector<db::NeighbourName> names = ReadNeighbourNames(path);
  db::ReplaceNeighbourNames(database, names);
  return static_cast<int>(names.size());
}

}  // namespace kroki::gis
