// Filling a report template (Mustache tags in report markup) with data.
#pragma once

#include <string>

#include "reports/report_data.h"

namespace kroki::reports {

// The template's text with its tags filled from data: {{FIELD}} is a field
// of the current record or of a record around it, XML-escaped (control
// characters that XML cannot hold become U+FFFD);
// {{#LIST}}..{{/LIST}} repeats for each record of a list; {{^LIST}}..{{/LIST}}
// is written when the list is empty. name names the template in errors.
// Throws ReportError for a template that is not valid Mustache.
std::string FillTemplate(const std::string& name, const std::string& text, const DataNode& data);

}  // namespace kroki::reports
