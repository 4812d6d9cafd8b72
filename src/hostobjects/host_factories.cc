/*
 * Wraps parts of the host application in reference-counted objects and registers one class factory
 * for each kind. A request reaches Factory::CreateInstance, which makes the object, asks it for
 * the wanted interface through QueryInterface and hands over the single remaining reference.
 * Counted supplies the counting and the interface lookup for objects and factories alike. The
 * wrappers refer to the HostApp without owning it, so it must outlive them.
 */
#include "hostobjects/host_factories.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

#include "automation/class_registry.h"
#include "automation/host_objects.h"
#include "host/host_app.h"

namespace kroki::hostobjects {
namespace {

using automation::Guid;
using automation::HResult;

// Reference counting shared by the objects below; the object deletes
// itself when the count drops to zero.
template <typename Interface>
class Counted : public Interface {
 public:
  // Virtual because Release deletes through this base; the derived destructor, such as the one
  // freeing a SelectionSet's selection, must run.
  virtual ~Counted() = default;
  std::uint32_t AddRef() override { return ++count_; }
  std::uint32_t Release() override {
    // The result is kept in a local, as count_ no longer exists after the delete, and reading it
    // again could also see another thread's change.
    const std::uint32_t left = --count_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  // Knows just two identifiers, the base interface and the object's own. A match adds a reference
  // that the caller must release; a mismatch nulls the output and leaves the count alone.
  HResult Answer(const Guid& iid, const Guid& own, void** object) {
    if (object == nullptr) return automation::kPointer;
    if (iid == automation::kIidUnknown || iid == own) {
      *object = static_cast<Interface*>(this);
      AddRef();
      return automation::kOk;
    }
    *object = nullptr;
    return automation::kNoInterface;
  }

 private:
  // Starts at 1: whoever calls new holds the first reference and must give it up with Release.
  std::atomic<std::uint32_t> count_{1};
};

class NcsObj final : public Counted<automation::INcsObj> {
 public:
  explicit NcsObj(host::HostApp& app) : app_(app) {}
  HResult QueryInterface(const Guid& iid, void** object) override {
    return Answer(iid, automation::kIidNcsObj, object);
  }
  host::HostApp* App() override { return &app_; }

 private:
  host::HostApp& app_;
};

class LayerManager final : public Counted<automation::ILayerManager> {
 public:
  explicit LayerManager(host::HostApp& app) : app_(app) {}
  HResult QueryInterface(const Guid& iid, void** object) override {
    return Answer(iid, automation::kIidLayerManager, object);
  }
  host::HostLayers* Layers() override { return &app_.Layers(); }

 private:
  host::HostApp& app_;
};

class NcMath final : public Counted<automation::INcMath> {
 public:
  explicit NcMath(host::HostApp& app) : app_(app) {}
  HResult QueryInterface(const Guid& iid, void** object) override { return Answer(iid, automation::kIidMath, object); }
  host::HostMath* Math() override { return &app_.Math(); }

 private:
  host::HostApp& app_;
};

class SelectStatus final : public Counted<automation::INcSelectStatus> {
 public:
  HResult QueryInterface(const Guid& iid, void** object) override {
    return Answer(iid, automation::kIidSelectStatus, object);
  }
  std::int32_t SelectedCount() override { return 0; }
};

// Unlike the wrappers that point into the application, each instance owns a selection of its own,
// obtained at construction. The pointer from Selection() is therefore valid only while this object
// lives.
class SelectionSet final : public Counted<automation::INcSelectionSet> {
 public:
  explicit SelectionSet(host::HostApp& app) : selection_(app.NewSelection()) {}
  HResult QueryInterface(const Guid& iid, void** object) override {
    return Answer(iid, automation::kIidSelectionSet, object);
  }
  host::HostSelection* Selection() override { return selection_.get(); }

 private:
  std::unique_ptr<host::HostSelection> selection_;
};

// A factory making objects of one kind for the host application.
template <typename Object>
class Factory final : public Counted<automation::IClassFactory> {
 public:
  explicit Factory(host::HostApp& app) : app_(app) {}
  HResult QueryInterface(const Guid& iid, void** object) override {
    return Answer(iid, automation::kIidClassFactory, object);
  }
  HResult CreateInstance(automation::IUnknown* outer, const Guid& iid, void** object) override {
    if (object == nullptr) return automation::kPointer;
    *object = nullptr;
    // The output is already null here, so the refusal of an outer object and the failures below
    // leave the caller no stale pointer.
    if (outer != nullptr) return automation::kNoAggregation;
    Object* made = nullptr;
    // The caller is a separately loaded library that expects a status, so exceptions from
    // construction are turned into codes and do not cross the interface.
    try {
      // Chosen at compile time: SelectStatus has no constructor taking the application and is made
      // without arguments.
      if constexpr (std::is_constructible_v<Object, host::HostApp&>) {
        made = new Object(app_);
      } else {
        made = new Object();
      }
    } catch (const std::bad_alloc&) {
      return automation::kOutOfMemory;
    } catch (...) {
      return automation::kFail;
    }
    const HResult status = made->QueryInterface(iid, object);
    // Drops the creation reference. After a successful query the count goes from 2 to 1, the
    // caller's; after a refused one it goes from 1 to 0 and the object deletes itself.
    made->Release();
    return status;
  }
  HResult LockServer(std::int32_t) override { return automation::kOk; }

 private:
  host::HostApp& app_;
};

template <typename Object>
HResult Register(const Guid& clsid, host::HostApp& app) {
  auto* factory = new Factory<Object>(app);
  const HResult status = KrokiRegisterClassObject(clsid, factory);
  // Gives up the creation reference whatever the status, so from here the factory lives only by
  // references that registration took.
  factory->Release();
  return status;
}

}  // namespace

HResult RegisterHostObjects(host::HostApp& app) {
  // The braced list is evaluated in full, left to right, before the loop starts: all five
  // registrations are attempted, and the first failed status in that order is returned.
  for (HResult status :
       {Register<NcsObj>(automation::kClsidNcsObj, app), Register<LayerManager>(automation::kClsidLayerManager, app),
        Register<NcMath>(automation::kClsidMath, app), Register<SelectStatus>(automation::kClsidSelectStatus, app),
        Register<SelectionSet>(automation::kClsidSelectionSet, app)}) {
    if (automation::Failed(status)) return status;
  }
  return automation::kOk;
}

void RevokeHostObjects() {
  // Must name the same identifiers as RegisterHostObjects; a class added there needs its entry
  // here, or its factory stays registered after Shutdown.
  for (const Guid& clsid : {automation::kClsidNcsObj, automation::kClsidLayerManager, automation::kClsidMath,
                            automation::kClsidSelectStatus, automation::kClsidSelectionSet}) {
    KrokiRevokeClassObject(clsid);
  }
}

}  // namespace kroki::hostobjects
