/*
 * Checks how Paginate splits sections into pages and how ParseDocument turns report markup into
 * the same Document types. The pagination tests build their input from small helpers: Numbered
 * joins a table from Points with a footer from Line, and BodyTable reads the laid-out table back
 * from a page. The parsing tests feed markup strings, first one that must be read in full, then a
 * series that must be refused with ReportError.
 */
#include "reports/layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/document.h"
#include "reports/report_error.h"

namespace kroki::reports {
namespace {

// Rows run from P1 to P<count>, each with its own number as the second cell, so a lost, doubled or
// misplaced row can be told by its text. A count of 0 gives a table with columns but no rows.
Table Points(int count, int bands) {
  Table table;
  table.bands = bands;
  table.columns = {{"Ad", 1}, {"Y", 2}};
  for (int i = 1; i <= count; ++i) table.rows.push_back({"P" + std::to_string(i), std::to_string(i)});
  return table;
}

Block Line(const std::string& text, double size_pt = 10) {
  Paragraph paragraph;
  paragraph.text = text;
  paragraph.size_pt = size_pt;
  return Block(std::in_place_type<Paragraph>, std::move(paragraph));
}

// The placeholders in the footer are replaced by Paginate. Both lists get exactly one block, which
// lets the tests read page.body and page.footer through front().
Section Numbered(int points) {
  Section section;
  section.page_footer.assign(1, Line("[Page]/[TotalPages]"));
  section.body.assign(1, Block(std::in_place_type<Table>, Points(points, 2)));
  return section;
}

// The reference points into the page, so the PagedDocument must outlive it. std::get throws if the
// first block is not a Table.
const Table& BodyTable(const Page& page) { return std::get<Table>(page.body.front()); }

TEST(Paginate, LastPageSharesItsRowsEvenlyBetweenBands) {
  Document document;
  document.sections.push_back(Numbered(5));
  const PagedDocument paged = Paginate(document);
  ASSERT_EQ(paged.pages.size(), 1u);
  const Table& table = BodyTable(paged.pages[0]);
  // Two bands of two columns with a spacer between them.
  ASSERT_EQ(table.columns.size(), 5u);
  EXPECT_TRUE(table.columns[2].spacer);
  // Five rows over two bands need three lines, 5 / 2 rounded up. The first band takes P1 to P3,
  // the second P4 and P5, and the free place is filled with empty cells so that every row keeps
  // five.
  ASSERT_EQ(table.rows.size(), 3u);
  EXPECT_EQ(table.rows[0], (std::vector<std::string>{"P1", "1", "", "P4", "4"}));
  EXPECT_EQ(table.rows[2], (std::vector<std::string>{"P3", "3", "", "", ""}));
  // The columns were given widths 1 and 2, which are shares and not millimetres; after layout the
  // five widths, spacer included, add up to the content width.
  double width = 0;
  for (const Column& column : table.columns) width += column.width;
  EXPECT_NEAR(width, document.page.ContentWidth(), 1e-9);
}

TEST(Paginate, PageNumbersRestartInEachSection) {
  Document document;
  document.sections.push_back(Numbered(300));
  document.sections.push_back(Numbered(1));
  const PagedDocument paged = Paginate(document);
  std::vector<std::string> footers;
  for (const Page& page : paged.pages) footers.push_back(std::get<Paragraph>(page.footer.front()).text);
  // Three footers mean that the first section has at least two pages; with fewer, a restart of the
  // numbering could not be told from a constant 1/1.
  ASSERT_GE(footers.size(), 3u);
  // The last page belongs to the second section, so the first section's total is one less than the
  // number of footers.
  EXPECT_EQ(footers.front(), "1/" + std::to_string(footers.size() - 1));
  EXPECT_EQ(footers.back(), "1/1");
  // Every row once, in order, down the first band and then the second.
  std::vector<std::string> names;
  for (const Page& page : paged.pages) {
    // The second section has a P1 of its own, which would be counted as a 301st name.
    if (page.section != 0) continue;
    const Table& table = BodyTable(page);
    for (int band = 0; band < 2; ++band) {
      for (const auto& row : table.rows) {
        // A band takes two columns and the spacer one, so the names stand in columns 0 and 3. An
        // empty name is padding in a short second band.
        if (!row[band * 3].empty()) names.push_back(row[band * 3]);
      }
    }
  }
  ASSERT_EQ(names.size(), 300u);
  for (int i = 0; i < 300; ++i) EXPECT_EQ(names[i], "P" + std::to_string(i + 1));
}

TEST(Paginate, EmptyTableKeepsItsCaptionsOnOnePage) {
  Document document;
  document.sections.push_back(Numbered(0));
  const PagedDocument paged = Paginate(document);
  ASSERT_EQ(paged.pages.size(), 1u);
  EXPECT_TRUE(BodyTable(paged.pages[0]).rows.empty());
  EXPECT_EQ(std::get<Paragraph>(paged.pages[0].footer.front()).text, "1/1");
}

TEST(Paginate, FooterFillingThePageIsAnError) {
  Document document;
  Section section;
  // Sixty lines of 12 points come to 720 points, about 254 mm, before any line spacing. The
  // section has no body, so the footer alone must cause the error.
  section.page_footer.assign(60, Line("x", 12));
  document.sections.push_back(section);
  EXPECT_THROW(Paginate(document), ReportError);
}

TEST(ParseDocument, ReadsPageSetupAndBlocks) {
  const Document document = ParseDocument(
      "<report page='A4' orientation='portrait' margins='20 10 10 10'><section><page-header>"
      "<p align='center' bold='true' size='12'> Başlık \n  iki </p></page-header><body><table bands='2'>"
      "<column width='2' align='right'>Y</column><row><cell>1.000</cell></row></table></body></section></report>");
  EXPECT_EQ(document.page.left_mm, 20);
  EXPECT_EQ(document.page.right_mm, 10);
  EXPECT_EQ(document.page.height_mm, 297);
  ASSERT_EQ(document.sections.size(), 1u);
  const Paragraph& heading = std::get<Paragraph>(document.sections[0].page_header[0]);
  // Outer blanks are dropped, and the inner run of blanks and line break becomes one space.
  EXPECT_EQ(heading.text, "Başlık iki");
  EXPECT_TRUE(heading.bold);
  EXPECT_EQ(heading.align, Align::kCenter);
  const Table& table = std::get<Table>(document.sections[0].body[0]);
  EXPECT_EQ(table.bands, 2);
  // Cells stay text: read as a number, 1.000 would lose its zeros.
  EXPECT_EQ(table.rows[0][0], "1.000");
}

struct BadMarkup {
  std::string name;
  std::string markup;
};

void PrintTo(const BadMarkup& c, std::ostream* out) { *out << c.name; }

class ParseDocumentRefuses : public ::testing::TestWithParam<BadMarkup> {};

// An exception of another type fails the test as well, so errors of the XML parser must reach the
// caller as ReportError.
TEST_P(ParseDocumentRefuses, WithReportError) { EXPECT_THROW(ParseDocument(GetParam().markup), ReportError); }

INSTANTIATE_TEST_SUITE_P(
    Markup, ParseDocumentRefuses,
    ::testing::Values(BadMarkup{"NotXml", "<report><section>"}, BadMarkup{"NotAReport", "<rapor/>"},
                      BadMarkup{"UnknownBlock", "<report><section><body><img/></body></section></report>"},
                      BadMarkup{"TooManyCells",
                                "<report><section><body><table><column>A</column><row><cell>1</cell><cell>2</cell>"
                                "</row></table></body></section></report>"},
                      BadMarkup{"BandsInFooter",
                                "<report><section><page-footer><table bands='2'><column>A</column></table>"
                                "</page-footer></section></report>"},
                      BadMarkup{"BadMargins", "<report margins='20 10'/>"},
                      BadMarkup{"BadAlign",
                                "<report><section><body><p align='justify'>x</p></body></section></report>"}),
    [](const ::testing::TestParamInfo<BadMarkup>& info) { return info.param.name; });

}  // namespace
}  // namespace kroki::reports
