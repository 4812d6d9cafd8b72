/*
 * Turns the XML markup of a report template into a Document. ParseDocument checks the root
 * element, reads the page setup from its attributes and then walks the sections, whose parts go
 * through ParseBlocks to ParseParagraph and ParseTable. The small attribute readers give a default
 * for a missing attribute and check the value of a present one. An element where none of its kind
 * belongs, or a value that cannot be used, ends in a ReportError, mostly through Fail, so the
 * caller gets a complete Document or none.
 */
#include "reports/document.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <string>

#include <pugixml.hpp>

#include "host/numbers.h"
#include "reports/report_error.h"

namespace kroki::reports {
namespace {

// A point is 25.4 / 72 mm; a line takes 1.4 times its font's size.
constexpr double kMmPerPoint = 25.4 / 72.0;
constexpr double kLineSpacing = 1.4;

// Being noreturn, it lets Flag and AlignOf end in a call to it without a return value.
[[noreturn]] void Fail(const pugi::xml_node& node, const std::string& what) {
  throw ReportError("report template: <" + std::string(node.name()) + ">: " + what);
}

// A missing attribute yields fallback without a range check. A present one must be a number from
// end to end: "5mm", an empty value and a leading space all fail. from_chars ignores the locale,
// so the decimal sign is the point everywhere.
double Number(const pugi::xml_node& node, const char* attribute, double fallback, double low, double high) {
  const pugi::xml_attribute a = node.attribute(attribute);
  if (!a) return fallback;
  const std::string text = a.value();
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also reads "nan", which would pass both range comparisons, hence the isfinite test.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < low ||
      value > high) {
    Fail(node, std::string(attribute) + "=\"" + text + "\" is not a number from " + host::FormatShortest(low) + " to " +
                   host::FormatShortest(high));
  }
  return value;
}

// The spellings are case-sensitive, and an empty value is an error, unlike in AlignOf.
bool Flag(const pugi::xml_node& node, const char* attribute, bool fallback) {
  const pugi::xml_attribute a = node.attribute(attribute);
  if (!a) return fallback;
  const std::string text = a.value();
  if (text == "true" || text == "1") return true;
  if (text == "false" || text == "0") return false;
  Fail(node, std::string(attribute) + "=\"" + text + "\" is neither true nor false");
}

Align AlignOf(const pugi::xml_node& node) {
  // pugixml gives an empty string for a missing attribute, so missing and empty both mean left.
  const std::string text = node.attribute("align").value();
  if (text.empty() || text == "left") return Align::kLeft;
  if (text == "center") return Align::kCenter;
  if (text == "right") return Align::kRight;
  Fail(node, "align=\"" + text + "\" is none of left, center, right");
}

// The text of an element, its runs of white space (the template's line
// breaks and indentation) taken as one space and trimmed at both ends.
std::string TextOf(const pugi::xml_node& node) {
  const std::string raw = node.text().get();
  std::string text;
  bool space = false;
  for (char c : raw) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      // The space is only remembered here and is written once another character follows, which
      // drops trailing space; the test for empty text drops leading space. "  a \n b " becomes "a
      // b".
      space = !text.empty();
      continue;
    }
    if (space) text += ' ';
    space = false;
    text += c;
  }
  return text;
}

Paragraph ParseParagraph(const pugi::xml_node& node) {
  Paragraph p;
  p.text = TextOf(node);
  // The numbers after the attribute name are the default, the lowest and the highest value.
  p.size_pt = Number(node, "size", 10, 4, 72);
  p.bold = Flag(node, "bold", false);
  p.align = AlignOf(node);
  p.before_mm = Number(node, "before", 0, 0, 100);
  p.after_mm = Number(node, "after", 0, 0, 100);
  return p;
}

Table ParseTable(const pugi::xml_node& node, bool paged) {
  Table table;
  // A fraction is cut off: 2.5 gives 2 bands.
  table.bands = static_cast<int>(Number(node, "bands", 1, 1, 8));
  if (!paged && table.bands != 1) Fail(node, "a table of a page header or footer has one band");
  table.band_gap_mm = Number(node, "band-gap", 6, 0, 100);
  table.size_pt = Number(node, "size", 9, 4, 72);
  // Uses the font size read just above, so that line must stay first. The default 9 pt gives 9 *
  // 25.4 / 72 * 1.4, about 4.4 mm.
  table.row_height_mm = Number(node, "row-height", LineHeight(table.size_pt), 1, 100);
  table.borders = Flag(node, "borders", true);
  table.captions = Flag(node, "captions", true);
  for (const pugi::xml_node& child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    const std::string name = child.name();
    if (name == "column") {
      Column column;
      column.caption = TextOf(child);
      column.width = Number(child, "width", 1, 0.01, 1000);
      column.align = AlignOf(child);
      table.columns.push_back(std::move(column));
    } else if (name == "row") {
      std::vector<std::string> row;
      for (const pugi::xml_node& cell : child.children("cell")) row.push_back(TextOf(cell));
      // Compares with the columns read so far, so the columns must stand before the rows in the
      // template.
      if (row.size() > table.columns.size()) {
        Fail(child, "a row of " + std::to_string(row.size()) + " cells in a table of " +
                        std::to_string(table.columns.size()) + " columns");
      }
      // A shorter row is filled up with empty cells.
      row.resize(table.columns.size());
      table.rows.push_back(std::move(row));
    } else {
      Fail(child, "not a part of a table (column, row)");
    }
  }
  if (table.columns.empty()) Fail(node, "a table without columns");
  return table;
}

// paged is handed on to ParseTable and is true for the body alone. Blocks keep their order in the
// template; text and comments between them are skipped.
std::vector<Block> ParseBlocks(const pugi::xml_node& node, bool paged) {
  std::vector<Block> blocks;
  for (const pugi::xml_node& child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    const std::string name = child.name();
    if (name == "p") {
      blocks.emplace_back(ParseParagraph(child));
    } else if (name == "table") {
      blocks.emplace_back(ParseTable(child, paged));
    } else {
      Fail(child, "not a block (p, table)");
    }
  }
  return blocks;
}

PageSetup ParsePage(const pugi::xml_node& node) {
  PageSetup page;
  // The default stands in for a missing attribute only; page="" is refused.
  const std::string paper = node.attribute("page").as_string("A4");
  if (paper == "A4") {
    page.width_mm = 210, page.height_mm = 297;
  } else if (paper == "A3") {
    page.width_mm = 297, page.height_mm = 420;
  } else {
    Fail(node, "page=\"" + paper + "\" is neither A4 nor A3");
  }
  const std::string orientation = node.attribute("orientation").as_string("portrait");
  if (orientation == "landscape") {
    // Turns the paper before the margins are read, so they apply to the page as turned: A4 becomes
    // 297 by 210 mm, and left stays left.
    std::swap(page.width_mm, page.height_mm);
  } else if (orientation != "portrait") {
    Fail(node, "orientation=\"" + orientation + "\" is neither portrait nor landscape");
  }
  // Four lengths in mm separated by white space, in the order left, right, top, bottom. Without
  // the attribute the margins of PageSetup stay as they are.
  if (const pugi::xml_attribute margins = node.attribute("margins")) {
    std::istringstream in(margins.value());
    double m[4];
    for (double& v : m) {
      if (!(in >> v) || v < 0) Fail(node, "margins=\"" + std::string(margins.value()) + "\" are not four lengths");
    }
    // Anything after the fourth number, be it a fifth length or a unit, is an error.
    std::string rest;
    if (in >> rest) Fail(node, "margins=\"" + std::string(margins.value()) + "\" are not four lengths");
    page.left_mm = m[0], page.right_mm = m[1], page.top_mm = m[2], page.bottom_mm = m[3];
  }
  // Comes last because it needs the final size and margins; at least 20 mm must remain each way.
  if (page.ContentWidth() < 20 || page.ContentHeight() < 20) Fail(node, "the margins leave no room on the page");
  return page;
}

}  // namespace

// For example, 10 pt gives 10 * 25.4 / 72 * 1.4, about 4.9 mm.
double LineHeight(double size_pt) { return size_pt * kMmPerPoint * kLineSpacing; }

Document ParseDocument(std::string_view markup) {
  pugi::xml_document xml;
  // load_buffer parses a copy of its own, so markup is left unchanged. The encoding is fixed as
  // UTF-8 and not detected.
  const pugi::xml_parse_result parsed =
      xml.load_buffer(markup.data(), markup.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) {
    throw ReportError("report template: not well-formed XML at character " + std::to_string(parsed.offset) + ": " +
                      parsed.description());
  }
  const pugi::xml_node root = xml.document_element();
  if (std::string(root.name()) != "report") throw ReportError("report template: the document is not a <report>");
  Document document;
  document.page = ParsePage(root);
  for (const pugi::xml_node& child : root.children()) {
    if (child.type() != pugi::node_element) continue;
    if (std::string(child.name()) != "section") Fail(child, "not a section");
    Section section;
    for (const pugi::xml_node& part : child.children()) {
      if (part.type() != pugi::node_element) continue;
      const std::string name = part.name();
      if (name == "page-header") {
        // The parts may come in any order. Each is assigned, not appended, so a repeated part
        // replaces the earlier one.
        section.page_header = ParseBlocks(part, false);
      } else if (name == "body") {
        section.body = ParseBlocks(part, true);
      } else if (name == "page-footer") {
        section.page_footer = ParseBlocks(part, false);
      } else {
        Fail(part, "not a part of a section (page-header, body, page-footer)");
      }
    }
    document.sections.push_back(std::move(section));
  }
  return document;
}

}  // namespace kroki::reports
