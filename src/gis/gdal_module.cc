/*
 * Finds a shared library at run time, checks its version and forwards calls through the table of
 * function pointers it returns. ImportSources and ReadFirstSheet both reach that table through
 * LoadGdalModule, which runs Load on first use and hands out the same table afterwards. A failed
 * load surfaces as a GisError from the call that needed the table.
 */
#include "gis/gdal_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "gis/gis_error.h"

namespace kroki::gis {
namespace {

using Entry = const GdalModule* (*)();

const GdalModule* Load() {
  std::vector<std::string> candidates;
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) candidates.push_back((program.parent_path() / KROKI_GDAL_MODULE_NAME).string());
  candidates.emplace_back(KROKI_GDAL_MODULE_PATH);
  std::string why;
  // A candidate that exists but does not load gives way to the next, with why keeping the last
  // failure; a version mismatch ends the search at once.
  for (const std::string& path : candidates) {
    if (!std::filesystem::exists(path, error)) continue;
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
      const char* message = dlerror();
      why = message ? message : path;
      continue;
    }
    auto entry = reinterpret_cast<Entry>(dlsym(handle, kGdalModuleEntry));
    const GdalModule* module = entry ? entry() : nullptr;
    if (!module || module->version != kGdalModuleVersion) {
      throw GisError(path + " is not the GDAL module of this build of kroki");
    }
    return module;  // kept loaded for the life of the program
  }
  throw GisError("the GDAL module " + std::string(KROKI_GDAL_MODULE_NAME) + " cannot be loaded" +
                 (why.empty() ? " (not found beside the program)" : ": " + why));
}

}  // namespace

const GdalModule& LoadGdalModule() {
  static std::once_flag once;
  static const GdalModule* module = nullptr;
  // If Load throws, call_once leaves the flag unset, so a later call tries again.
  std::call_once(once, [] { module = Load(); });
  return *module;
}

ImportReport ImportSources(host::HostApp& app, const ImportOptions& options) {
  return LoadGdalModule().import_sources(app, options);
}

SheetTable ReadFirstSheet(const std::string& path) { return LoadGdalModule().read_first_sheet(path); }

}  // namespace kroki::gis
