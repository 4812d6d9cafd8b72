// The tool library as a host loads it: dlopen of the built zorelinK.so,
// its entry points by name, and Tzorelin objects made through its class
// factory. The host side's objects come from RegisterHostObjects or, where
// a test counts their lives, from the counting factories here.
#pragma once

#include <dlfcn.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "automation/class_registry.h"
#include "automation/host_objects.h"
#include "automation/zorelin.h"
#include "host/host_app.h"

namespace kroki::testing {

// The library, loaded once for the test program and never unloaded (its
// state lives as long as the library, as in a host).
class ToolLibrary {
 public:
  // The library is opened on the first call. If that throws, the static stays unmade and the next
  // call tries again.
  static ToolLibrary& Get() {
    static ToolLibrary library;
    return library;
  }
  // Gives null for a name the library does not export. The caller must cast the result to the
  // exact signature of the entry point, since dlsym carries no type.
  void* Symbol(const char* name) const { return dlsym(handle_, name); }

  automation::HResult GetClassObject(const automation::Guid& clsid, const automation::Guid& iid, void** object) {
    return reinterpret_cast<automation::DllGetClassObjectFn>(Symbol("DllGetClassObject"))(clsid, iid, object);
  }
  automation::HResult CanUnloadNow() {
    return reinterpret_cast<automation::DllCanUnloadNowFn>(Symbol("DllCanUnloadNow"))();
  }

  // A new Tzorelin, asked for IZorelinObj, as the host makes it.
  automation::IZorelinObj* NewObject() {
    void* factory = nullptr;
    if (automation::Failed(GetClassObject(automation::kClsidZorelin, automation::kIidClassFactory, &factory))) {
      throw std::runtime_error("no class factory for zorelin");
    }
    // On success the caller owns one reference to the returned object and must Release it.
    void* object = nullptr;
    const automation::HResult status =
        static_cast<automation::IClassFactory*>(factory)->CreateInstance(nullptr, automation::kIidZorelinObj, &object);
    // Released before the status is looked at, so that the factory's reference is given back on
    // the failing path too.
    static_cast<automation::IClassFactory*>(factory)->Release();
    if (automation::Failed(status)) throw std::runtime_error("CreateInstance failed");
    return static_cast<automation::IZorelinObj*>(object);
  }

 private:
  // RTLD_NOW resolves the library's undefined functions here, so a missing one fails the load
  // instead of a later call. RTLD_LOCAL keeps its symbols out of the global scope, so they are
  // reached through Symbol.
  ToolLibrary() : handle_(dlopen(KROKI_ZORELINK, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) throw std::runtime_error(std::string("dlopen: ") + dlerror());
  }
  void* handle_;
};

// Objects of the host whose lives a test counts.
struct LiveHostObjects {
  // Each number counts living objects, not references: it rises in the constructor and falls in
  // the destructor. The struct must outlive the objects, which hold references into it.
  std::atomic<int> app{0};
  std::atomic<int> layers{0};
  std::atomic<int> math{0};
  std::atomic<int> status{0};
  std::atomic<int> selection{0};
};

// Reference counting and QueryInterface shared by the counted objects below. An object is born
// with one reference, its maker's, and deletes itself when the last one goes, so it must be made
// with new.
template <typename Interface>
class CountedHostObject : public Interface {
 public:
  CountedHostObject(const automation::Guid& iid, std::atomic<int>& live) : iid_(iid), live_(live) { ++live_; }
  virtual ~CountedHostObject() { --live_; }
  automation::HResult QueryInterface(const automation::Guid& iid, void** object) override {
    // Answers to IUnknown and the one interface given at construction, with the same pointer for
    // both. The reference added here belongs to the caller.
    if (iid == automation::kIidUnknown || iid == iid_) {
      *object = static_cast<Interface*>(this);
      AddRef();
      return automation::kOk;
    }
    *object = nullptr;
    return automation::kNoInterface;
  }
  std::uint32_t AddRef() override { return ++count_; }
  std::uint32_t Release() override {
    // Kept in a local because count_ is gone after the delete. The atomic decrement lets just one
    // caller see zero.
    const std::uint32_t left = --count_;
    if (left == 0) delete this;
    return left;
  }

 private:
  automation::Guid iid_;
  std::atomic<int>& live_;
  std::atomic<std::uint32_t> count_{1};
};

class CountedApp final : public CountedHostObject<automation::INcsObj> {
 public:
  CountedApp(host::HostApp& app, LiveHostObjects& live)
      : CountedHostObject(automation::kIidNcsObj, live.app), app_(app) {}
  host::HostApp* App() override { return &app_; }

 private:
  host::HostApp& app_;
};

class CountedLayers final : public CountedHostObject<automation::ILayerManager> {
 public:
  CountedLayers(host::HostApp& app, LiveHostObjects& live)
      : CountedHostObject(automation::kIidLayerManager, live.layers), app_(app) {}
  host::HostLayers* Layers() override { return &app_.Layers(); }

 private:
  host::HostApp& app_;
};

class CountedMath final : public CountedHostObject<automation::INcMath> {
 public:
  CountedMath(host::HostApp& app, LiveHostObjects& live)
      : CountedHostObject(automation::kIidMath, live.math), app_(app) {}
  host::HostMath* Math() override { return &app_.Math(); }

 private:
  host::HostApp& app_;
};

class CountedStatus final : public CountedHostObject<automation::INcSelectStatus> {
 public:
  CountedStatus(host::HostApp&, LiveHostObjects& live) : CountedHostObject(automation::kIidSelectStatus, live.status) {}
  std::int32_t SelectedCount() override { return 0; }
};

class CountedSelection final : public CountedHostObject<automation::INcSelectionSet> {
 public:
  // The selection is made with the object and freed with it, so pointers from Selection() are good
  // only while a reference is held.
  CountedSelection(host::HostApp& app, LiveHostObjects& live)
      : CountedHostObject(automation::kIidSelectionSet, live.selection), selection_(app.NewSelection()) {}
  host::HostSelection* Selection() override { return selection_.get(); }

 private:
  std::unique_ptr<host::HostSelection> selection_;
};

template <typename Object>
class CountingFactory final : public CountedHostObject<automation::IClassFactory> {
 public:
  // Factories count into factories_, so they never show in the test's LiveHostObjects. It is
  // static because the base constructor raises the count before this class's own members exist,
  // and the base destructor lowers it after they are gone.
  CountingFactory(host::HostApp& app, LiveHostObjects& live)
      : CountedHostObject(automation::kIidClassFactory, factories_), app_(app), live_(live) {}
  automation::HResult CreateInstance(automation::IUnknown*, const automation::Guid& iid, void** object) override {
    auto* made = new Object(app_, live_);
    const automation::HResult status = made->QueryInterface(iid, object);
    // Drops the maker's reference. After a successful query the count goes 1, 2, 1 and the caller
    // holds the last one; after a refused one it goes 1, 0, so the object is deleted and its live
    // count falls back.
    made->Release();
    return status;
  }
  automation::HResult LockServer(std::int32_t) override { return automation::kOk; }

 private:
  inline static std::atomic<int> factories_{0};
  host::HostApp& app_;
  LiveHostObjects& live_;
};

// Registers the counting factories under the host's class identifiers
// (replacing any registered before).
inline void RegisterCountingHostObjects(host::HostApp& app, LiveHostObjects& live) {
  const auto add = [&](const automation::Guid& clsid, automation::IClassFactory* factory) {
    KrokiRegisterClassObject(clsid, factory);
    // Gives up the reference the factory was born with, so its life then rests on those the
    // registry holds.
    factory->Release();
  };
  // The factories keep references to app and live, so both must stay alive as long as these
  // registrations can still make objects.
  add(automation::kClsidNcsObj, new CountingFactory<CountedApp>(app, live));
  add(automation::kClsidLayerManager, new CountingFactory<CountedLayers>(app, live));
  add(automation::kClsidMath, new CountingFactory<CountedMath>(app, live));
  add(automation::kClsidSelectStatus, new CountingFactory<CountedStatus>(app, live));
  add(automation::kClsidSelectionSet, new CountingFactory<CountedSelection>(app, live));
}

}  // namespace kroki::testing
