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
// Writes the drawing through host::AtomicFile: on failure the file at
// path stays as it was. Throws host::FileError naming path.
void WriteDxf(const Document& document, const std::string& path);

}  // namespace kroki::cadhost
