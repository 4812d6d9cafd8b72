/*
 * Sets one property in an XML text by parsing it into a tree, replacing that element's content and
 * writing the tree back without added indentation.
 */
#include "sheets/layer_properties.h"

#include <pugixml.hpp>

#include <sstream>

#include "sheets/sheet_error.h"

namespace kroki::sheets {

std::string SetPropertyText(const std::string& xml, const std::string& property, const std::string& value) {
  pugi::xml_document document;
  // By default pugixml drops the declaration, comments and white space between elements; these
  // options keep them as nodes, so that they are written back.
  const unsigned options = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_ws_pcdata;
  const pugi::xml_parse_result parsed = document.load_string(xml.c_str(), options);
  pugi::xml_node root = document.document_element();
  if (!parsed || !root) {
    throw SheetError("the layer's property document is not well-formed XML (" + std::string(parsed.description()) +
                     "); cannot set " + property);
  }
  pugi::xml_node node = root.child(property.c_str());
  if (!node) node = root.append_child(property.c_str());
  // The property's content is replaced as a whole.
  while (pugi::xml_node child = node.first_child()) node.remove_child(child);
  node.append_child(pugi::node_pcdata).set_value(value.c_str());
  std::ostringstream out;
  // This flag only stops pugixml from adding a declaration of its own; one that was parsed is
  // still written.
  document.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  return out.str();
}

}  // namespace kroki::sheets
