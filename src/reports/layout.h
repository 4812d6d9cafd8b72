// A report document laid out on pages: what the PDF and RTF writers and a
// preview draw, page by page, so that both files show the same pages.
#pragma once

#include <vector>

#include "reports/document.h"

namespace kroki::reports {

// One page. Tables are the page's part of a table with their bands side by
// side: the columns of each band, in millimetres, with a spacer column
// between two bands, and rows holding the cells of every band (empty cells
// where a band has fewer rows). "[Page]" and "[TotalPages]" are replaced.
struct Page {
  int section = 0;  // index of the document's section
  int number = 1;   // from 1 within its section
  int count = 1;    // pages of its section
  std::vector<Block> header;
  std::vector<Block> body;
  std::vector<Block> footer;
};

struct PagedDocument {
  PageSetup page;
  std::vector<Page> pages;
};

// Room kept free at the foot of each page's body, millimetres, so that a
// word processor's rounding of the RTF's heights never pushes a row over.
inline constexpr double kBodySlackMm = 4;

// Height of a block on the page, millimetres (a table: its laid-out rows
// and captions).
double BlockHeight(const Block& block);

// Lays the sections out: each on pages of its own (at least one, also when
// its body is empty), blocks of the body one under the other, a block that
// does not fit moved to the next page, tables broken between rows. On the
// last page of a table with bands its remaining rows are shared out evenly
// between the bands. Throws ReportError when the page header and footer
// leave no room for a line of the body.
PagedDocument Paginate(const Document& document);

}  // namespace kroki::reports
