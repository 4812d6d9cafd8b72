/*
 * Writes a paged document as RTF by appending to a single string. RtfText puts down the head and
 * page setup, then a section for each page, whose blocks AppendBlocks sends to AppendParagraph or,
 * row by row, through AppendTable to AppendRow. Measures come in as millimetres and points and
 * leave as whole twips and half-points. WriteRtf has the complete text before it starts on the
 * file.
 */
#include "reports/rtf_writer.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <variant>

#include "host/atomic_file.h"
#include "reports/biff_workbook.h"

namespace kroki::reports {
namespace {

// A twip is 1/1440 inch: 210 mm gives 11905.5, rounded to 11906.
int Twips(double mm) { return static_cast<int>(std::lround(mm * 1440.0 / 25.4)); }
int HalfPoints(double pt) { return static_cast<int>(std::lround(pt * 2)); }

std::string Escaped(const std::string& text) {
  std::string out;
  for (char16_t unit : Utf16(text)) {
    if (unit == u'\\' || unit == u'{' || unit == u'}') {
      out += '\\';
      out += static_cast<char>(unit);
    } else if (unit >= 0x20 && unit < 0x80) {
      out += static_cast<char>(unit);
    } else if (unit >= 0x80) {
      // \uN takes a signed 16-bit number.
      out += "\\u" + std::to_string(static_cast<std::int16_t>(unit)) + "?";
    }
  }
  return out;
}

const char* AlignWord(Align align) {
  switch (align) {
    case Align::kCenter:
      return "\\qc";
    case Align::kRight:
      return "\\qr";
    case Align::kLeft:
      break;
  }
  return "\\ql";
}

// A line of exact height: the paragraph's own spacing before and after.
void AppendParagraph(std::string& rtf, const Paragraph& p) {
  // \pard\plain clears the formatting of the previous paragraph, which is why \b needs no closing
  // \b0.
  rtf += "\\pard\\plain\\f0";
  rtf += AlignWord(p.align);
  rtf += "\\sb" + std::to_string(Twips(p.before_mm)) + "\\sa" + std::to_string(Twips(p.after_mm));
  // The minus sign makes the height exact; a positive value would only be a minimum.
  rtf += "\\sl-" + std::to_string(Twips(LineHeight(p.size_pt))) + "\\slmult0";
  rtf += "\\fs" + std::to_string(HalfPoints(p.size_pt));
  if (p.bold) rtf += "\\b";
  // The space ends the last control word and is not printed. Without it, the text "12" after \fs20
  // would read as \fs2012.
  rtf += " " + Escaped(p.text) + "\\par\n";
}

void AppendRow(std::string& rtf, const Table& table, const std::vector<std::string>& cells, bool caption) {
  rtf += "\\trowd\\trgaph57\\trleft0\\trrh-" + std::to_string(Twips(table.row_height_mm));
  double right = 0;
  for (const Column& column : table.columns) {
    right += column.width;
    if (table.borders && !column.spacer) {
      rtf += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
    }
    // \cellx is the cell's right edge, not its width. Rounding the running sum keeps errors from
    // adding up: four 25 mm columns end at 5669, not 4 × 1417 = 5668.
    rtf += "\\clvertalc\\cellx" + std::to_string(Twips(right));
  }
  rtf += "\n";
  // Runs over the columns because a row needs one \cell for each \cellx; missing cells are written
  // empty and surplus ones ignored.
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    const Column& column = table.columns[c];
    rtf += "\\pard\\plain\\intbl\\f0";
    rtf += AlignWord(caption ? Align::kCenter : column.align);
    rtf += "\\fs" + std::to_string(HalfPoints(table.size_pt));
    if (caption) rtf += "\\b";
    rtf += " " + Escaped(c < cells.size() ? cells[c] : std::string()) + "\\cell\n";
  }
  rtf += "\\row\n";
}

void AppendTable(std::string& rtf, const Table& table) {
  if (table.captions) {
    std::vector<std::string> captions;
    for (const Column& column : table.columns) captions.push_back(column.spacer ? "" : column.caption);
    AppendRow(rtf, table, captions, true);
  }
  for (const auto& row : table.rows) AppendRow(rtf, table, row, false);
}

void AppendBlocks(std::string& rtf, const std::vector<Block>& blocks) {
  for (const Block& block : blocks) {
    if (const Paragraph* p = std::get_if<Paragraph>(&block)) {
      AppendParagraph(rtf, *p);
    } else {
      AppendTable(rtf, std::get<Table>(block));
    }
  }
}

double Height(const std::vector<Block>& blocks) {
  double height = 0;
  for (const Block& block : blocks) height += BlockHeight(block);
  return height;
}

}  // namespace

std::string RtfText(const PagedDocument& document) {
  const PageSetup& page = document.page;
  double footer_height = 0;
  // The bottom margin is set once for the document, so it must make room for the tallest footer of
  // all pages.
  for (const Page& p : document.pages) footer_height = std::max(footer_height, Height(p.footer));
  std::string rtf = "{\\rtf1\\ansi\\ansicpg1254\\deff0\\uc1\n{\\fonttbl{\\f0\\fswiss\\fcharset162 DejaVu Sans;}}\n";
  rtf += "\\paperw" + std::to_string(Twips(page.width_mm)) + "\\paperh" + std::to_string(Twips(page.height_mm));
  rtf += "\\margl" + std::to_string(Twips(page.left_mm)) + "\\margr" + std::to_string(Twips(page.right_mm));
  rtf += "\\margt" + std::to_string(Twips(page.top_mm));
  // The footer sits on the bottom margin; the body ends above it.
  rtf += "\\margb" + std::to_string(Twips(page.bottom_mm + footer_height)) + "\n";
  for (std::size_t i = 0; i < document.pages.size(); ++i) {
    const Page& p = document.pages[i];
    // \sect closes a section, so it stands between pages only; one after the last page would start
    // another section.
    if (i > 0) rtf += "\\sect\n";
    rtf += "\\sectd\\sbkpage\\headery" + std::to_string(Twips(page.top_mm)) + "\\footery" +
           std::to_string(Twips(page.bottom_mm)) + "\n";
    rtf += "{\\footer\n";
    AppendBlocks(rtf, p.footer);
    rtf += "}\n";
    AppendBlocks(rtf, p.header);
    AppendBlocks(rtf, p.body);
  }
  rtf += "}\n";
  return rtf;
}

void WriteRtf(const std::string& path, const PagedDocument& document) {
  host::WriteFileAtomically(path, RtfText(document));
}

}  // namespace kroki::reports
