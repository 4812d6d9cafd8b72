/*
 * Checks that FillTemplate refuses or stops templates that repeat too much: a section inside a
 * section of the same list, a result above the byte limit, and a fill above the time limit.
 * BlockWithPoints builds the data tree, with one block in the list "qrAda" and its points in the
 * list "qrkoor" below it. FillError turns a thrown ReportError into its message, so the tests
 * compare plain texts. The template name passed to each fill is koordineozet.xml, which the
 * expected messages repeat.
 */
#include "reports/template_fill.h"

#include <gtest/gtest.h>

#include <string>

#include "reports/report_error.h"

namespace kroki::reports {
namespace {

// A block of the coordinate summary with points named 105001, 105002, ...
DataNode BlockWithPoints(int points) {
  DataNode block;
  block.fields["ADA"] = "105";
  for (int i = 1; i <= points; ++i) {
    // All points share one x and y, so only the name tells the rows apart: i = 2 gives 105002, the
    // row that the size test looks for.
    DataNode point;
    point.fields["NoktaAdi"] = std::to_string(105000 + i);
    point.fields["x"] = "4512345.124";
    point.fields["y"] = "478123.457";
    block.lists["qrkoor"].push_back(point);
  }
  DataNode root;
  root.fields["ada"] = "105";
  root.lists["qrAda"].push_back(block);
  return root;
}

// The message of the ReportError that filling throws, or "" when none.
std::string FillError(const std::string& text, const DataNode& data, const FillLimits& limits = {}) {
  // Only a ReportError becomes text; an exception of another type leaves the helper and fails the
  // test.
  try {
    FillTemplate("koordineozet.xml", text, data, limits);
  } catch (const ReportError& e) {
    return e.what();
  }
  return "";
}

struct NestingCase {
  const char* name;
  const char* text;
  const char* error;  // the start of the message; "" when the template fills
};

TEST(FillTemplate, RefusesASectionInsideASectionOfTheSameList) {
  const NestingCase cases[] = {
      {"three_deep", "{{#qrAda}}{{#qrkoor}}{{#qrkoor}}{{#qrkoor}}<row/>{{/qrkoor}}{{/qrkoor}}{{/qrkoor}}{{/qrAda}}",
       "report template koordineozet.xml: the section {{#qrkoor}} on line 1 lies inside the section of the same list "
       "opened on line 1"},
      {"another_list_between",
       "{{#qrAda}}\n{{#qrkoor}}\n<p/>\n{{#qrAda}}\n{{# qrkoor "
       "}}\n<row/>\n{{/qrkoor}}\n{{/qrAda}}\n{{/qrkoor}}\n{{/qrAda}}",
       "report template koordineozet.xml: the section {{#qrAda}} on line 4 lies inside the section of the same list "
       "opened on line 1"},
      {"dotted_name", "{{#qrAda}}{{#qrkoor}}{{#qrAda.qrkoor}}<row/>{{/qrAda.qrkoor}}{{/qrkoor}}{{/qrAda}}",
       "report template koordineozet.xml: the section {{#qrAda.qrkoor}} on line 1"},
      {"changed_delimiters", "{{=<% %>=}}<%#qrAda%><%#qrkoor%><%#qrkoor%><row/><%/qrkoor%><%/qrkoor%><%/qrAda%>",
       "report template koordineozet.xml: the section {{#qrkoor}} on line 1"},
      // Lists one after the other, an inverted section and a triple tag
      // repeat nothing inside themselves.
      {"siblings_and_inverted",
       "{{#qrAda}}{{#qrkoor}}<row>{{{NoktaAdi}}}</row>{{/qrkoor}}{{#qrkoor}}{{^qrkoor}}none{{/qrkoor}}{{/qrkoor}}"
       "{{/qrAda}}",
       ""},
  };
  const DataNode data = BlockWithPoints(3);
  for (const NestingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string error = FillError(c.text, data);
    if (*c.error == '\0') {
      EXPECT_EQ(error, "");
    } else {
      // rfind from position 0 can match only at the start, so a case may give just the beginning
      // of the message. An empty text would match any message there, which is why the cases
      // without an error have a branch of their own.
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
  }
}

TEST(FillTemplate, StopsAtTheSizeLimitWithAnErrorNamingTheTemplateAndTheLimit) {
  // 2,000 rows of about 60 bytes: some 120 kB filled.
  const DataNode data = BlockWithPoints(2000);
  const std::string each_on_its_line =
      "<table>\n{{#qrAda}}\n{{#qrkoor}}\n<row><cell>{{NoktaAdi}}</cell><cell>{{y}}</cell><cell>{{x}}</cell></row>\n"
      "{{/qrkoor}}\n{{/qrAda}}\n</table>\n";
  const std::string all_on_one_line =
      "<table>{{#qrAda}}{{#qrkoor}}<row><cell>{{NoktaAdi}}</cell><cell>{{y}}</cell><cell>{{x}}</cell></row>"
      "{{/qrkoor}}{{/qrAda}}</table>";
  for (const std::string& text : {each_on_its_line, all_on_one_line}) {
    SCOPED_TRACE(text);
    const std::string filled = FillTemplate("koordineozet.xml", text, data);
    EXPECT_NE(filled.find("<row><cell>105002</cell><cell>478123.457</cell><cell>4512345.124</cell></row>"),
              std::string::npos);
    // 64 * 1024 is the 65536 of the message, a limit that the 2,000 rows exceed in both layouts.
    FillLimits small;
    small.max_bytes = 64 * 1024;
    EXPECT_EQ(FillError(text, data, small),
              "report template koordineozet.xml: the filled document grows larger than 65536 bytes, the most a "
              "report may hold; does a section repeat inside another?");
    // A limit that is not reached must leave the result unchanged: 200 rows stay well below the
    // size of the 2,000-row document.
    small.max_bytes = filled.size();
    EXPECT_EQ(FillTemplate("koordineozet.xml", text, BlockWithPoints(200), small),
              FillTemplate("koordineozet.xml", text, BlockWithPoints(200)));
  }
}

TEST(FillTemplate, StopsAtTheTimeLimitWithAnErrorNamingTheTemplateAndTheLimit) {
  FillLimits none;
  // With no time allowed, a fill of 2,000 rows has to run over; the message gives the limit in
  // seconds, hence "0 s".
  none.max_time = std::chrono::milliseconds(0);
  EXPECT_EQ(
      FillError("{{#qrAda}}{{#qrkoor}}\n<row>{{NoktaAdi}}</row>\n{{/qrkoor}}{{/qrAda}}", BlockWithPoints(2000), none),
      "report template koordineozet.xml: filling it takes longer than 0 s, the most a report may take; does a "
      "section repeat inside another?");
}

}  // namespace
}  // namespace kroki::reports
