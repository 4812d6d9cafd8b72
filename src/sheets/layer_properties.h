// Editing a layer's property document (an XML text whose document element
// holds one child element per property).
#pragma once

#include <string>

namespace kroki::sheets {

// The document with the text of the document element's first child named
// `property` set to `value` (escaped); the child is appended to the
// document element when it has none. Everything else is kept (declaration,
// comments, white space). Throws SheetError naming the property when the
// text is not well-formed XML.
std::string SetPropertyText(const std::string& xml, const std::string& property, const std::string& value);

}  // namespace kroki::sheets
