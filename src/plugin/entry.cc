// The tool library's four exported entry points. Nothing else of the
// library is visible from outside: it is built with hidden visibility, and
// its copies of our static libraries are neither exported nor bound to the
// loading program's copies.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "automation/zorelin.h"
#include "host/atomic_file.h"
#include "plugin/tzorelin.h"

#define KROKI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using kroki::automation::Guid;
using kroki::automation::HResult;

std::string GuidText(const Guid& guid) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.data1, guid.data2,
                guid.data3, guid.data4[0], guid.data4[1], guid.data4[2], guid.data4[3], guid.data4[4], guid.data4[5],
                guid.data4[6], guid.data4[7]);
  return text;
}

// Where the registration record lives: $XDG_DATA_HOME/kroki/zorelinK.reg,
// or ~/.local/share/kroki/zorelinK.reg. Empty when neither is known.
std::filesystem::path RegistrationFile() {
  std::filesystem::path data;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != 0) {
    data = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != 0) {
    data = std::filesystem::path(home) / ".local" / "share";
  } else {
    return {};
  }
  return data / "kroki" / (std::string(kroki::automation::kToolLibraryName) + ".reg");
}

// The file this library was loaded from.
std::string LibraryFile() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&RegistrationFile), &info) == 0 || info.dli_fname == nullptr) return {};
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(info.dli_fname, error);
  return error ? std::string(info.dli_fname) : path.string();
}

}  // namespace

KROKI_EXPORT HResult DllGetClassObject(const Guid& clsid, const Guid& iid, void** object) {
  if (object == nullptr) return kroki::automation::kPointer;
  *object = nullptr;
  if (!(clsid == kroki::automation::kClsidZorelin)) return kroki::automation::kClassNotAvailable;
  try {
    auto* factory = new kroki::plugin::TzorelinFactory();
    const HResult status = factory->QueryInterface(iid, object);
    factory->Release();
    return status;
  } catch (...) {
    return kroki::automation::kOutOfMemory;
  }
}

KROKI_EXPORT HResult DllCanUnloadNow() { return kroki::plugin::CanUnloadNow(); }

// There is no system registry: registration writes a small record naming
// the class, the type library and this file, which a host may read to find
// the library; unregistration removes it.
KROKI_EXPORT HResult DllRegisterServer() {
  try {
    const std::filesystem::path file = RegistrationFile();
    if (file.empty()) return kroki::automation::kFail;
    std::filesystem::create_directories(file.parent_path());
    std::string record;
    record += "[zorelin]\n";
    record += "name=zorelin Object\n";
    record += "clsid=" + GuidText(kroki::automation::kClsidZorelin) + "\n";
    record += "interface=" + GuidText(kroki::automation::kIidZorelinObj) + "\n";
    record += "threading=Apartment\n";
    record += "[typelib]\n";
    record += "name=zorelinK Library\n";
    record += "libid=" + GuidText(kroki::automation::kLibidZorelinK) + "\n";
    record += "version=1.0\n";
    record += "locale=0x409\n";
    record += "library=" + LibraryFile() + "\n";
    kroki::host::AtomicFile save(file.string());
    save.Write(record);
    save.Commit();
    return kroki::automation::kOk;
  } catch (...) {
    return kroki::automation::kFail;
  }
}

KROKI_EXPORT HResult DllUnregisterServer() {
  try {
    const std::filesystem::path file = RegistrationFile();
    if (file.empty()) return kroki::automation::kFail;
    std::error_code error;
    std::filesystem::remove(file, error);
    return error ? kroki::automation::kFail : kroki::automation::kOk;
  } catch (...) {
    return kroki::automation::kFail;
  }
}
