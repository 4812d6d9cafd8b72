// DXF import and export.
#pragma once

#include <memory>
#include <string>

#include "cadhost/document.h"

namespace kroki::cadhost {

// Application name of our XDATA: attributes travel as group 1000 strings
// KEY=VALUE (NAME, TAG, GISKEY, TALAN, ...).
inline constexpr const char* kDxfAppName = "KROKI";

std::unique_ptr<Document> ReadDxf(const std::string& path);
// Writes to exactly this path (the caller handles atomic replacement).
void WriteDxf(const Document& document, const std::string& path);

}  // namespace kroki::cadhost
