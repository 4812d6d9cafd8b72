#include "cadhost/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <random>
#include <string>

#include "cadhost/dxf.h"
#include "cadhost/ncz.h"
#include "host/errors.h"

namespace kroki::cadhost {

using host::FileError;

std::string FileExtension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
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

// Flushes a written file to the disk, so that the rename that follows
// never exposes a file whose contents are not there yet.
void SyncFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) throw FileError(path + ": cannot reopen the written file to flush it");
  const int result = ::fsync(fd);
  ::close(fd);
  if (result != 0) throw FileError(path + ": cannot flush the written file to the disk");
}

}  // namespace

void WriteDrawing(const Document& document, const std::string& path) {
  const std::string ext = FileExtension(path);
  if (ext != ".ncz" && ext != ".dxf") {
    throw FileError(path + ": cannot write a drawing as \"" + ext + "\" (expected .ncz or .dxf)");
  }
  const std::filesystem::path target(path);
  std::random_device seed;
  const std::string temp =
      (target.parent_path() / ("." + target.filename().string() + ".tmp" + std::to_string(seed() % 1000000))).string() +
      ext;
  try {
    if (ext == ".ncz") {
      WriteNcz(document, temp);
    } else {
      WriteDxf(document, temp);
    }
    SyncFile(temp);
    std::filesystem::rename(temp, target);
  } catch (const std::filesystem::filesystem_error& e) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    throw FileError(path + ": cannot write the drawing (" + e.code().message() + ")");
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    throw;
  }
}

}  // namespace kroki::cadhost
