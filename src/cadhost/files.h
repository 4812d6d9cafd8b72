// Reading and writing drawing files by their extension.
#pragma once

#include <memory>
#include <string>

#include "cadhost/document.h"

namespace kroki::cadhost {

// Lower-case extension with the dot (".ncz", ".dxf"), "" when none.
std::string FileExtension(const std::string& path);

// Reads a .ncz or .dxf drawing. Throws host::FileError naming the file
// (and for DXF the line) when it is missing, damaged or of an unknown kind;
// nothing partial is returned.
std::unique_ptr<Document> ReadDrawing(const std::string& path);

// Writes a .ncz or .dxf drawing through host::AtomicFile (a temporary file
// beside the target, renamed over it; links followed, mode kept). On
// failure the target stays as it was. Throws host::FileError naming path.
void WriteDrawing(const Document& document, const std::string& path);

}  // namespace kroki::cadhost
