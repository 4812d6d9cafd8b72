/*
 * Drives a dlopen-ed library through its whole life: load, create its object, register the host's
 * classes, show the window, tear down. Open runs Load when no handle is held, then talks to
 * object_. Each failing exit of Load closes the handle again, so between calls a held handle_
 * implies a usable object_. Shutdown undoes the steps and lets the library itself decide whether
 * its code may be unmapped. Failures of loading and opening reach the user through Check and Fail.
 */
#include "hostapp/tool_library.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <utility>

#include "hostobjects/host_factories.h"

namespace kroki::hostapp {

using automation::HResult;

// Going through uint32 keeps a negative status at eight digits: -2147467259 gives 0x80004005. That
// is ten characters plus the terminator, within the 16 bytes.
std::string StatusText(HResult status) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(static_cast<std::uint32_t>(status)));
  return text;
}

// app is kept by reference and must outlive this object; an empty error sink is allowed, as Fail
// tests it before calling.
ToolLibrary::ToolLibrary(host::HostApp& app, std::string path, ErrorSink errors)
    : app_(app), path_(std::move(path)), errors_(std::move(errors)) {}

ToolLibrary::~ToolLibrary() { Shutdown(); }

void ToolLibrary::Fail(const std::string& reason) {
  if (errors_) errors_("Kroki Aracı", "Araç kitaplığı açılamadı: " + path_ + "\n\n" + reason);
}

bool ToolLibrary::Check(HResult status, const char* member) {
  if (automation::Succeeded(status)) return true;
  Fail(std::string(member) + " başarısız oldu (durum " + StatusText(status) + ")");
  return false;
}

bool ToolLibrary::Load() {
  dlerror();
  // RTLD_NOW makes an unresolved symbol fail here, where it can be reported, and not in a later
  // call. RTLD_LOCAL keeps the library's symbols from satisfying those of libraries loaded
  // afterwards.
  handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    Fail(why ? why : "dlopen failed");
    return false;
  }
  dlerror();
  void* entry = dlsym(handle_, "DllGetClassObject");
  if (!entry) {
    const char* why = dlerror();
    Fail(std::string("DllGetClassObject bulunamadı, bu bir Kroki araç kitaplığı değil (") +
         (why ? why : "no such symbol") + ")");
    // Besides closing, this nulls handle_. Were it left set, the next Open would skip Load and
    // call through a null object_.
    Unload();
    return false;
  }
  auto get_class_object = reinterpret_cast<automation::DllGetClassObjectFn>(entry);
  void* factory_pointer = nullptr;
  HResult status = get_class_object(automation::kClsidZorelin, automation::kIidClassFactory, &factory_pointer);
  // A success status with a null pointer is also a failure. Check has already reported a bad
  // status, so the inner Fail speaks only for the null case and the user gets one message.
  if (!Check(status, "DllGetClassObject") || !factory_pointer) {
    if (automation::Succeeded(status)) Fail("DllGetClassObject gave no class factory");
    Unload();
    return false;
  }
  auto* factory = static_cast<automation::IClassFactory*>(factory_pointer);
  void* object_pointer = nullptr;
  status = factory->CreateInstance(nullptr, automation::kIidZorelinObj, &object_pointer);
  // The factory is needed for this one call, so its reference is dropped before the result is
  // looked at, which covers the failing paths too.
  factory->Release();
  if (!Check(status, "CreateInstance") || !object_pointer) {
    if (automation::Succeeded(status)) Fail("CreateInstance gave no object");
    Unload();
    return false;
  }
  object_ = static_cast<automation::IZorelinObj*>(object_pointer);
  status = hostobjects::RegisterHostObjects(app_);
  if (!Check(status, "RegisterHostObjects")) {
    // The object's code lives in the library, so it must be released before Unload closes the
    // handle.
    object_->Release();
    object_ = nullptr;
    Unload();
    return false;
  }
  registered_ = true;
  return true;
}

bool ToolLibrary::Open() {
  if (!handle_ && !Load()) return false;
  // Starts as false, so a library that reports success without writing the value is treated as
  // having no open window.
  automation::VariantBool available = automation::kVariantFalse;
  if (!Check(object_->formavail(&available), "formavail")) return false;
  if (available != automation::kVariantFalse) return true;  // the window is open
  // A window that closed took the host objects with it: hand them over
  // again before the next one.
  if (!Check(object_->SetNetcad(automation::kVariantTrue), "SetNetcad")) return false;
  if (!Check(object_->SetLayer(automation::kVariantTrue), "SetLayer")) return false;
  if (!Check(object_->setSelect(automation::kVariantTrue), "setSelect")) return false;
  // Reached only when all three hand-overs succeeded; the first failure ends Open before a window
  // is shown.
  return Check(object_->ShowMyForm(), "ShowMyForm");
}

void ToolLibrary::Shutdown() {
  if (object_) {
    // Statuses are of no use any more at this point: the objects go.
    object_->SetNetcad(automation::kVariantFalse);
    object_->SetLayer(automation::kVariantFalse);
    object_->setSelect(automation::kVariantFalse);
    // Must come before the question to DllCanUnloadNow below, since a reference still held here
    // can make the library refuse.
    object_->Release();
    object_ = nullptr;
  }
  if (registered_) {
    hostobjects::RevokeHostObjects();
    registered_ = false;
  }
  if (!handle_) return;
  // A library whose windows still live (or whose objects are still held)
  // says so; its code then stays mapped until the process ends.
  auto can_unload = reinterpret_cast<automation::DllCanUnloadNowFn>(dlsym(handle_, "DllCanUnloadNow"));
  // The handle is forgotten without dlclose, so the mapping remains while Loaded() turns false. A
  // later Open simply calls dlopen again.
  if (can_unload && can_unload() != automation::kOk) {
    handle_ = nullptr;
    return;
  }
  Unload();
}

// Leaves object_ alone: callers release it first, because its code may vanish with dlclose.
void ToolLibrary::Unload() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace kroki::hostapp
