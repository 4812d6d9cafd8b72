#include "cadhost/files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "cadhost/dxf.h"
#include "cadhost/ncz.h"
#include "host/errors.h"
#include "host/numbers.h"

namespace kroki::cadhost {

using host::FileError;

std::string FileExtension(const std::string& path) {
  return host::AsciiLower(std::filesystem::path(path).extension().string());
}

std::unique_ptr<Document> ReadDrawing(const std::string& path) {
  const std::string ext = FileExtension(path);
  if (ext != ".ncz" && ext != ".dxf") {
    throw FileError(path + ": unknown drawing file kind \"" + ext + "\" (expected .ncz or .dxf)");
  }
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) throw FileError(path + ": no such drawing file");
  std::unique_ptr<Document> document = ext == ".ncz" ? ReadNcz(path) : ReadDxf(path);
  document->SetPath(path);
  return document;
}

namespace {

// Earlier versions saved a drawing through a temporary named
// ".NAME.tmpDIGITS.EXT" beside it, which a killed save left behind for
// good; the next save of the drawing removes them.
void RemoveOldTemporaries(const std::string& path) {
  const std::filesystem::path target(path);
  const std::string prefix = "." + target.filename().string() + ".tmp";
  const std::string ext = target.extension().string();
  std::error_code error;
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() + ext.size() || !name.starts_with(prefix) || !name.ends_with(ext)) continue;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - ext.size());
    if (!std::all_of(digits.begin(), digits.end(), host::IsAsciiDigit)) continue;
    std::error_code ignored;
    if (it->is_regular_file(ignored)) std::filesystem::remove(it->path(), ignored);
  }
}

}  // namespace

void WriteDrawing(const Document& document, const std::string& path) {
  const std::string ext = FileExtension(path);
  if (ext != ".ncz" && ext != ".dxf") {
    throw FileError(path + ": cannot write a drawing as \"" + ext + "\" (expected .ncz or .dxf)");
  }
  if (ext == ".ncz") {
    WriteNcz(document, path);
  } else {
    WriteDxf(document, path);
  }
  RemoveOldTemporaries(path);
}

}  // namespace kroki::cadhost
