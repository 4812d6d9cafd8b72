#include "reports/template_fill.h"

#include <kainjow/mustache.hpp>

#include "reports/report_error.h"

namespace kroki::reports {
namespace {

namespace mustache = kainjow::mustache;

mustache::data ToMustache(const DataNode& node) {
  mustache::data data{mustache::data::type::object};
  for (const auto& [name, value] : node.fields) data.set(name, value);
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
