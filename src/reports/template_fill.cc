#include "reports/template_fill.h"

#include <kainjow/mustache.hpp>

#include "reports/report_error.h"

namespace kroki::reports {
namespace {

namespace mustache = kainjow::mustache;

// value with the characters that XML 1.0 cannot hold (the C0 controls
// other than tab, line feed and carriage return: a NUL in a block name,
// say) replaced by U+FFFD. Such a value would make the filled template
// unreadable, and the template would be blamed for the data.
std::string XmlSafe(const std::string& value) {
  std::string safe;
  safe.reserve(value.size());
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') {
      safe += "\xEF\xBF\xBD";
    } else {
      safe += c;
    }
  }
  return safe;
}

mustache::data ToMustache(const DataNode& node) {
  mustache::data data{mustache::data::type::object};
  for (const auto& [name, value] : node.fields) data.set(name, XmlSafe(value));
  for (const auto& [name, records] : node.lists) {
    mustache::data list{mustache::data::type::list};
    for (const DataNode& record : records) list.push_back(ToMustache(record));
    data.set(name, list);
  }
  return data;
}

}  // namespace

std::string FillTemplate(const std::string& name, const std::string& text, const DataNode& data) {
  mustache::mustache tmpl{text};
  if (!tmpl.is_valid()) throw ReportError("report template " + name + ": " + tmpl.error_message());
  std::string filled = tmpl.render(ToMustache(data));
  if (!tmpl.is_valid()) throw ReportError("report template " + name + ": " + tmpl.error_message());
  return filled;
}

}  // namespace kroki::reports
