// Filling a report template (Mustache tags in report markup) with data.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "reports/report_data.h"

namespace kroki::reports {

// How large a filled template may grow and how long filling it may take.
// A large real report (the frontage report of 10,000 parcels with 58,000
// sides) fills to some megabytes in less than a second; a loop repeated
// inside another multiplies the document and is stopped by these limits
// before it takes the memory of the program (and of a preview with it).
struct FillLimits {
  std::size_t max_bytes = std::size_t{64} << 20;
  std::chrono::milliseconds max_time{std::chrono::seconds(20)};
};

// The template's text with its tags filled from data: {{FIELD}} is a field
// of the current record or of a record around it, XML-escaped (control
// characters that XML cannot hold become U+FFFD);
// {{#LIST}}..{{/LIST}} repeats for each record of a list; {{^LIST}}..{{/LIST}}
// is written when the list is empty. name names the template in errors.
// Throws ReportError for a template that is not valid Mustache, for one
// that opens a section inside a section of the same name (the list would
// repeat once per record of itself: {{#qrkoor}} three deep writes n³
// rows), and when the filled document would grow past limits.max_bytes or
// filling it takes longer than limits.max_time. A line of the document is
// held until it ends, so a loop written without a line break in it is
// reckoned at the template's whole size per round.
std::string FillTemplate(const std::string& name, const std::string& text, const DataNode& data,
                         const FillLimits& limits = {});

}  // namespace kroki::reports
