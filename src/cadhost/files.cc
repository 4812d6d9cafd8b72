#include "cadhost/files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <set>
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

// Whether name is that of a temporary of an earlier version's save:
// ".NAME.EXT.tmpDIGITS.EXT" for a drawing NAME.EXT (.ncz or .dxf).
bool IsOldTemporary(const std::string& name) {
  for (const char* ext : {".ncz", ".dxf"}) {
    const std::string extension = ext;
    if (name.size() < 1 + extension.size() + 4 || name[0] != '.' || !name.ends_with(extension)) continue;
    const std::string rest = name.substr(0, name.size() - extension.size());
    const std::size_t tmp = rest.rfind(".tmp");
    if (tmp == std::string::npos || tmp + 4 == rest.size()) continue;
    if (!std::all_of(rest.begin() + static_cast<std::ptrdiff_t>(tmp + 4), rest.end(), host::IsAsciiDigit)) continue;
    const std::string drawing = rest.substr(1, tmp - 1);
    if (drawing.size() > extension.size() && drawing.ends_with(extension)) return true;
  }
  return false;
}

// Earlier versions saved a drawing through a temporary named
// ".NAME.tmpDIGITS.EXT" beside it, which a killed save left behind for
// good. The first save into a folder in a process removes those of every
// drawing in it: a sketch run saves thousands of drawings into one
// folder, and listing it for each save made every save slower than the
// one before.
void RemoveOldTemporaries(const std::string& path) {
  static std::mutex mutex;
  static std::set<std::string> swept;
  const std::filesystem::path target(path);
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  {
    std::lock_guard lock(mutex);
    if (!swept.insert(folder.string()).second) return;
  }
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (!IsOldTemporary(it->path().filename().string())) continue;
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
