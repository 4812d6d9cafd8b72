/*
 * Splits each section of a document into pages, computing in millimetres. Paginate lays out the
 * header and footer first, since their height decides the room left for the body, then places body
 * blocks one by one while a running height tells when a new page is due. Tables go through Slice,
 * which cuts out the rows for one page and turns the bands into plain columns. Page fields are
 * replaced last, when the section's page count is known.
 */
#include "reports/layout.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "reports/report_error.h"

namespace kroki::reports {
namespace {

double CaptionHeight(const Table& table) { return table.captions ? table.row_height_mm : 0.0; }

double BlocksHeight(const std::vector<Block>& blocks) {
  double height = 0;
  for (const Block& block : blocks) height += BlockHeight(block);
  return height;
}

// Column widths of one band in millimetres: band_width shared out by the
// relative widths.
std::vector<Column> BandColumns(const Table& table, double band_width) {
  // The widths must add up to more than zero, as the sum is the divisor. Widths 1 and 3 in a band
  // of 80 mm become 20 and 60 mm.
  double total = 0;
  for (const Column& column : table.columns) total += column.width;
  std::vector<Column> columns = table.columns;
  for (Column& column : columns) column.width = band_width * column.width / total;
  return columns;
}

// The table as laid out with these rows of it: bands side by side, each
// band taking per_band rows in turn.
Table Slice(const Table& table, double content_width, std::size_t first, std::size_t count, std::size_t per_band) {
  const int bands = table.bands;
  // The gaps come off before the width is shared: 180 mm with two bands and a gap of 6 gives (180
  // - 6) / 2 = 87 mm for each band.
  const double band_width = (content_width - table.band_gap_mm * (bands - 1)) / bands;
  const std::vector<Column> band = BandColumns(table, band_width);
  // The copy carries the font size, row height, borders and captions over. The band count drops to
  // 1 because the bands become columns, so BlockHeight of the slice counts printed lines.
  Table slice = table;
  slice.bands = 1;
  slice.columns.clear();
  slice.rows.clear();
  for (int b = 0; b < bands; ++b) {
    if (b > 0) slice.columns.push_back({"", table.band_gap_mm, Align::kLeft, true});
    slice.columns.insert(slice.columns.end(), band.begin(), band.end());
  }
  // The first band is the fullest, so it sets the number of lines. With 7 rows and 4 per band
  // there are 4 lines, and the last one holds row 3 and an empty second band, since index 7 is
  // past the count.
  const std::size_t lines = std::min(count, per_band);
  for (std::size_t line = 0; line < lines; ++line) {
    std::vector<std::string> row;
    for (int b = 0; b < bands; ++b) {
      // The spacer column needs a cell of its own, otherwise the cells of the later bands would no
      // longer stand at the index of their column.
      if (b > 0) row.emplace_back();
      const std::size_t index = line + per_band * static_cast<std::size_t>(b);
      if (index < count) {
        row.insert(row.end(), table.rows[first + index].begin(), table.rows[first + index].end());
      } else {
        // Padding with empty cells keeps the line as long as the column list, which a painter
        // indexes in step with it.
        row.resize(row.size() + table.columns.size());
      }
    }
    slice.rows.push_back(std::move(row));
  }
  return slice;
}

// A header or footer block laid out: tables get their widths in mm.
Block Placed(const Block& block, double content_width) {
  if (const Table* table = std::get_if<Table>(&block))
    return Slice(*table, content_width, 0, table->rows.size(), table->rows.size());
  return block;
}

std::string Numbered(std::string text, int number, int count) {
  const std::pair<std::string, std::string> fields[] = {{"[Page]", std::to_string(number)},
                                                        {"[TotalPages]", std::to_string(count)}};
  for (const auto& [field, value] : fields) {
    // The search goes on behind the inserted value, so replaced text is not scanned again. On page
    // 2 of 5, "[Page] / [TotalPages]" becomes "2 / 5".
    for (std::size_t at = text.find(field); at != std::string::npos; at = text.find(field, at + value.size())) {
      text.replace(at, field.size(), value);
    }
  }
  return text;
}

void NumberBlocks(std::vector<Block>& blocks, int number, int count) {
  for (Block& block : blocks) {
    if (Paragraph* p = std::get_if<Paragraph>(&block)) {
      p->text = Numbered(std::move(p->text), number, count);
    } else {
      for (auto& row : std::get<Table>(block).rows) {
        for (std::string& cell : row) cell = Numbered(std::move(cell), number, count);
      }
    }
  }
}

}  // namespace

double BlockHeight(const Block& block) {
  if (const Paragraph* p = std::get_if<Paragraph>(&block)) return p->before_mm + LineHeight(p->size_pt) + p->after_mm;
  const Table& table = std::get<Table>(block);
  // Rows are counted as stacked one under the other. That is right for a slice, whose bands are
  // merged into its rows, while a table of several bands that is not yet sliced would measure too
  // high.
  return CaptionHeight(table) + table.row_height_mm * static_cast<double>(table.rows.size());
}

PagedDocument Paginate(const Document& document) {
  PagedDocument paged;
  paged.page = document.page;
  const double width = document.page.ContentWidth();
  for (std::size_t s = 0; s < document.sections.size(); ++s) {
    const Section& section = document.sections[s];
    std::vector<Block> header;
    std::vector<Block> footer;
    for (const Block& block : section.page_header) header.push_back(Placed(block, width));
    for (const Block& block : section.page_footer) footer.push_back(Placed(block, width));
    // For A4 with 10 mm at top and bottom and no header or footer this is 297 - 20 - 4 = 273 mm.
    const double room = document.page.ContentHeight() - BlocksHeight(header) - BlocksHeight(footer) - kBodySlackMm;
    if (room < 10) throw ReportError("report template: the page header and footer leave no room for the body");

    std::vector<Page> pages;
    // Opens a page and returns 0.0, the height used on it, so that callers reset their running
    // height by assignment. Each page gets its own copy of the header and footer because their
    // page numbers differ.
    auto new_page = [&] {
      Page page;
      page.section = static_cast<int>(s);
      page.header = header;
      page.footer = footer;
      pages.push_back(std::move(page));
      return 0.0;
    };
    double used = new_page();
    for (const Block& block : section.body) {
      if (const Paragraph* p = std::get_if<Paragraph>(&block)) {
        const double height = BlockHeight(block);
        // A paragraph higher than the room stays on a page that is still empty. Moving it on would
        // leave a blank page behind and gain nothing.
        if (used + height > room && !pages.back().body.empty()) used = new_page();
        pages.back().body.push_back(*p);
        used += height;
        continue;
      }
      const Table& table = std::get<Table>(block);
      const std::size_t bands = static_cast<std::size_t>(table.bands);
      std::size_t first = 0;
      // The body runs at least once, so a table without rows still prints its captions.
      do {
        const double free = room - used - CaptionHeight(table);
        // The comparison comes first because the free height can be negative, which must not be
        // cast to an unsigned type. With 168 mm free and rows of 5 mm, 33 lines fit.
        std::size_t lines = free < table.row_height_mm ? 0 : static_cast<std::size_t>(free / table.row_height_mm);
        if (lines == 0 && !table.rows.empty()) {
          // If not even an empty page takes one row, further pages would not help and the loop
          // would never end.
          if (pages.back().body.empty()) throw ReportError("report template: a table row is higher than the page");
          used = new_page();
          // Jumps to the loop condition, which holds because rows are still left, and measures
          // again on the new page.
          continue;
        }
        // With 80 rows, two bands and 33 lines per page, the first page takes 66 rows, 33 in each
        // band. The 14 left are then shared out as (14 + 1) / 2 = 7 per band.
        const std::size_t left = table.rows.size() - first;
        const std::size_t count = std::min(left, lines * bands);
        // The last part of the table: its rows shared out between the bands.
        const std::size_t per_band = count == left ? (count + bands - 1) / bands : lines;
        Table slice = Slice(table, width, first, count, std::max<std::size_t>(per_band, 1));
        used += BlockHeight(slice);
        pages.back().body.push_back(std::move(slice));
        first += count;
        // No page is opened after the last part, so the next block follows directly below the
        // table.
        if (first < table.rows.size()) used = new_page();
      } while (first < table.rows.size());
    }
    const int count = static_cast<int>(pages.size());
    for (int i = 0; i < count; ++i) {
      Page& page = pages[static_cast<std::size_t>(i)];
      page.number = i + 1;
      page.count = count;
      NumberBlocks(page.header, page.number, count);
      NumberBlocks(page.body, page.number, count);
      NumberBlocks(page.footer, page.number, count);
      paged.pages.push_back(std::move(page));
    }
  }
  return paged;
}

}  // namespace kroki::reports
