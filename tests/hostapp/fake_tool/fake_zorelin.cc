// A stand-in for the tool library zorelinK: its class factory and an
// IZorelinObj that records each call, asks the host for its application
// object on SetNetcad(true) as the real library does, and "opens" a window
// that the test closes. Built in variants: FAKE_ZORELIN_SETNETCAD_FAILS
// makes SetNetcad fail, FAKE_ZORELIN_NO_ENTRY leaves DllGetClassObject out.
#include <atomic>
#include <string>

#include "automation/class_registry.h"
#include "automation/host_objects.h"
#include "automation/zorelin.h"

using namespace kroki::automation;

namespace {

// The log of calls, joined by blanks in the order they came; FakeToolTakeCalls empties it.
std::string calls;
bool window_open = false;
int live_objects = 0;
// Owns one reference while it is set, given up by SetNetcad(false), by a later SetNetcad(true) or
// when the window closes.
IUnknown* host_app = nullptr;

void Record(const std::string& call) {
  if (!calls.empty()) calls += ' ';
  calls += call;
}

const char* Flag(VariantBool value) { return value ? "true" : "false"; }

class Zorelin final : public IZorelinObj {
 public:
  Zorelin() { ++live_objects; }
  HResult QueryInterface(const Guid& iid, void** object) override {
    if (!object) return kPointer;
    // The three interfaces lie on one inheritance chain, so a single pointer serves them all. The
    // caller gets its own reference.
    if (iid == kIidUnknown || iid == kIidDispatch || iid == kIidZorelinObj) {
      *object = static_cast<IZorelinObj*>(this);
      AddRef();
      return kOk;
    }
    *object = nullptr;
    return kNoInterface;
  }
  std::uint32_t AddRef() override { return ++count_; }
  std::uint32_t Release() override {
    // Kept in a local because count_ is gone after `delete this`, and the value is still returned.
    const std::uint32_t left = --count_;
    if (left == 0) {
      Record("Release");
      --live_objects;
      delete this;
    }
    return left;
  }
  HResult GetTypeInfoCount(std::uint32_t* count) override {
    if (count) *count = 0;
    return kOk;
  }
  // Late binding is refused here and in the next two methods, so callers have to use the
  // interface's own methods.
  HResult GetTypeInfo(std::uint32_t, std::uint32_t, void**) override { return kNotImplemented; }
  HResult GetIDsOfNames(const Guid&, const char**, std::uint32_t, std::uint32_t, DispId*) override {
    return kNotImplemented;
  }
  HResult Invoke(DispId, const Guid&, std::uint32_t, std::uint16_t, DispParams*, Variant*, void*,
                 std::uint32_t*) override {
    return kNotImplemented;
  }

  HResult SetNetcad(VariantBool yarat) override {
    // Logged before the variants part, so a SetNetcad that fails still appears in the log.
    Record(std::string("SetNetcad(") + Flag(yarat) + ")");
#ifdef FAKE_ZORELIN_SETNETCAD_FAILS
    return kClassNotRegistered;
#else
    if (yarat) {
      void* object = nullptr;
      // The new object is fetched before the old one is released, so a failure returns with
      // host_app unchanged. The reference that comes with the object passes to host_app.
      HResult status = KrokiCreateInstance(kClsidNcsObj, nullptr, kIidNcsObj, &object);
      if (Failed(status)) return status;
      if (host_app) host_app->Release();
      host_app = static_cast<IUnknown*>(object);
    } else if (host_app) {
      host_app->Release();
      host_app = nullptr;
    }
    return kOk;
#endif
  }
  HResult ShowMyForm() override {
    Record("ShowMyForm");
    window_open = true;
    return kOk;
  }
  HResult formavail(VariantBool* value) override {
    Record("formavail");
    if (!value) return kPointer;
    *value = window_open ? kVariantTrue : kVariantFalse;
    return kOk;
  }
  HResult ProcessMessages() override {
    Record("ProcessMessages");
    return kOk;
  }
  HResult SetLayer(VariantBool yarat) override {
    Record(std::string("SetLayer(") + Flag(yarat) + ")");
    return kOk;
  }
  HResult setSelect(VariantBool yarat) override {
    Record(std::string("setSelect(") + Flag(yarat) + ")");
    return kOk;
  }

 private:
  // Starts at 1 for the creator, which CreateInstance gives up again.
  std::atomic<std::uint32_t> count_{1};
};

// A static object that is never deleted, so its counts are constants and QueryInterface hands it
// out without AddRef.
class Factory final : public IClassFactory {
 public:
  HResult QueryInterface(const Guid& iid, void** object) override {
    if (!object) return kPointer;
    if (iid == kIidUnknown || iid == kIidClassFactory) {
      *object = static_cast<IClassFactory*>(this);
      return kOk;
    }
    *object = nullptr;
    return kNoInterface;
  }
  std::uint32_t AddRef() override { return 2; }
  std::uint32_t Release() override { return 1; }
  HResult CreateInstance(IUnknown* outer, const Guid& iid, void** object) override {
    if (!object) return kPointer;
    *object = nullptr;
    if (outer) return kNoAggregation;
    auto* made = new Zorelin;
    // The count goes from 1 to 2 here and back to 1 below, leaving the caller's reference. If the
    // interface is refused, the Release below takes it from 1 to 0, which deletes the object and
    // logs "Release".
    HResult status = made->QueryInterface(iid, object);
    made->Release();
    return status;
  }
  HResult LockServer(std::int32_t) override { return kOk; }
};

Factory factory;

}  // namespace

extern "C" {

#ifndef FAKE_ZORELIN_NO_ENTRY
__attribute__((visibility("default"))) HResult DllGetClassObject(const Guid& clsid, const Guid& iid, void** object) {
  if (!object) return kPointer;
  *object = nullptr;
  if (!(clsid == kClsidZorelin)) return kClassNotAvailable;
  return factory.QueryInterface(iid, object);
}
#endif

__attribute__((visibility("default"))) HResult DllCanUnloadNow() {
  // The `||` binds before the `?:`, so an open window or one live object is enough to answer
  // kFalse.
  return window_open || live_objects > 0 ? kFalse : kOk;
}

// For the tests: the calls so far, separated by blanks; emptied by reading.
__attribute__((visibility("default"))) const char* FakeToolTakeCalls() {
  static std::string taken;
  taken = calls;
  calls.clear();
  return taken.c_str();
}

// For the tests: the user closes the tool window, which lets the host
// objects go.
__attribute__((visibility("default"))) void FakeToolCloseWindow() {
  window_open = false;
  if (host_app) {
    host_app->Release();
    host_app = nullptr;
  }
}
}
