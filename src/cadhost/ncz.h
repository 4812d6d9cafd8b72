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
// Adds to the file at path, which holds the document as it was at its
// last Document::MarkSaved, the layers and objects added since (and the
// drawing record), in one SQLite transaction: on failure, or after a crash
// (rolled back by the next open), the file holds the last save. The cost
// grows with what was added, not with the drawing. Throws host::FileError
// naming path, also when the document was changed in place since.
void AppendToNcz(const Document& document, const std::string& path);

}  // namespace kroki::cadhost
