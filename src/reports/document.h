// The report document: what a filled report template describes, before it
// is laid out on pages. One model serves the PDF, the RTF and the preview.
//
// A template, once filled, is a small XML text ("report markup"):
//
//   <report page="A4" orientation="portrait" margins="20 10 10 10">
//     <section>
//       <page-header> <p align="center" bold="true" size="12">..</p> </page-header>
//       <body>
//         <p>..</p>
//         <table bands="2" size="9" row-height="5" borders="true" captions="true">
//           <column width="2" align="left">Nokta Adı</column> ..
//           <row><cell>..</cell> ..</row> ..
//         </table>
//       </body>
//       <page-footer> .. </page-footer>
//     </section> ..
//   </report>
//
// - margins: left, right, top and bottom, millimetres;
// - a section is a page group: it starts on a new page, its page numbers
//   start at 1, and its page header and footer are repeated on each of its
//   pages; "[Page]" and "[TotalPages]" in any text become the page's number
//   and the section's page count;
// - p: one line of text; size in points (default 10), bold, align left,
//   center or right, before/after: space in millimetres;
// - table: columns with relative widths and a caption; bands side by side
//   on the page, filled top to bottom, then left to right; rows of fixed
//   height (row-height, mm) that run on over as many pages as they need,
//   with the captions again on each page. Tables of the page header and
//   footer have a single band.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kroki::reports {

enum class Align { kLeft, kCenter, kRight };

struct Paragraph {
  std::string text;
  double size_pt = 10;
  bool bold = false;
  Align align = Align::kLeft;
  double before_mm = 0;
  double after_mm = 0;
};

struct Column {
  std::string caption;
  // Relative width in a document; millimetres once laid out.
  double width = 1;
  Align align = Align::kLeft;
  // A gap between two bands of a laid-out table: no text, no borders.
  bool spacer = false;
};

struct Table {
  std::vector<Column> columns;
  std::vector<std::vector<std::string>> rows;
  int bands = 1;
  double band_gap_mm = 6;
  double size_pt = 9;
  double row_height_mm = 5;
  bool borders = true;
  bool captions = true;
};

using Block = std::variant<Paragraph, Table>;

struct Section {
  std::vector<Block> page_header;
  std::vector<Block> body;
  std::vector<Block> page_footer;
};

// Paper and margins, millimetres.
struct PageSetup {
  double width_mm = 210;
  double height_mm = 297;
  double left_mm = 20;
  double right_mm = 10;
  double top_mm = 10;
  double bottom_mm = 10;

  double ContentWidth() const { return width_mm - left_mm - right_mm; }
  double ContentHeight() const { return height_mm - top_mm - bottom_mm; }
};

struct Document {
  PageSetup page;
  std::vector<Section> sections;
};

// The document that markup describes. Throws ReportError naming what is
// wrong (not XML, an unknown element or attribute value, a row with more
// cells than its table has columns, a paper that leaves no room).
Document ParseDocument(std::string_view markup);

// Height of one line of text of this size, millimetres.
double LineHeight(double size_pt);

}  // namespace kroki::reports
