#include "plugin/project_path.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <vector>

#include "app/settings.h"
#include "host/host_app.h"

namespace kroki::plugin {

std::string ProjectDatabasePath(host::HostApp& host) {
  if (const char* named = std::getenv(kProjectDatabaseVariable); named != nullptr && *named != 0) return named;
  std::string folder;
  try {
    folder = host.GetSystemValue(34);
  } catch (const std::exception&) {
    // No active drawing: nothing to look beside.
  }
  if (!folder.empty()) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      if (entry.is_regular_file(error) && entry.path().extension() == kProjectDatabaseExtension) {
        found.push_back(entry.path());
      }
    }
    if (found.size() == 1) return found.front().string();
  }
  return app::DefaultDatabasePath();
}

std::string BesideDatabase(const std::string& text, const std::string& database) {
  if (text.empty() || std::filesystem::path(text).is_absolute()) return text;
  const std::filesystem::path folder = std::filesystem::path(database).parent_path();
  return folder.empty() ? text : (folder / text).string();
}

}  // namespace kroki::plugin
