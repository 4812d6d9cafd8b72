// The native drawing file (.ncz): one SQLite file per drawing.
#pragma once

#include <memory>
#include <string>

#include "cadhost/document.h"

namespace kroki::cadhost {

// Schema version written into every .ncz; files with a higher version or
// without our application id are refused.
inline constexpr int kNczVersion = 1;

std::unique_ptr<Document> ReadNcz(const std::string& path);
// Writes the drawing through host::AtomicFile: on failure the file at
// path stays as it was. Throws host::FileError naming path.
void WriteNcz(const Document& document, const std::string& path);

}  // namespace kroki::cadhost
