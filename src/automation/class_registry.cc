/*
 * Keeps class factories in one mutex-guarded list and creates objects through them. The table owns
 * a reference to each factory it holds: registering takes it, revoking or replacing gives it back.
 * Release and CreateInstance are called after the lock is dropped, because they run the factory's
 * own code, and a call from there back into the table would block on the non-recursive mutex.
 */
#include "automation/class_registry.h"

#include <mutex>
#include <utility>
#include <vector>

namespace {

using kroki::automation::Guid;
using kroki::automation::HResult;
using kroki::automation::IClassFactory;

struct Entry {
  Guid clsid;
  IClassFactory* factory;
};

std::mutex& TableMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<Entry>& Table() {
  static std::vector<Entry> table;
  return table;
}

}  // namespace

extern "C" {

HResult KrokiRegisterClassObject(const Guid& clsid, IClassFactory* factory) {
  if (factory == nullptr) return kroki::automation::kPointer;
  // Taken before the old reference is released, so registering the same factory again goes from 1
  // to 2 and back to 1, not through 0.
  factory->AddRef();
  IClassFactory* replaced = nullptr;
  {
    std::lock_guard lock(TableMutex());
    for (Entry& entry : Table()) {
      if (entry.clsid == clsid) {
        replaced = std::exchange(entry.factory, factory);
        break;
      }
    }
    if (replaced == nullptr) Table().push_back({clsid, factory});
  }
  if (replaced != nullptr) replaced->Release();
  return kroki::automation::kOk;
}

HResult KrokiRevokeClassObject(const Guid& clsid) {
  IClassFactory* removed = nullptr;
  {
    std::lock_guard lock(TableMutex());
    auto& table = Table();
    for (auto it = table.begin(); it != table.end(); ++it) {
      if (it->clsid == clsid) {
        removed = it->factory;
        table.erase(it);
        break;
      }
    }
  }
  if (removed == nullptr) return kroki::automation::kFalse;
  removed->Release();
  return kroki::automation::kOk;
}

HResult KrokiCreateInstance(const Guid& clsid, kroki::automation::IUnknown* outer, const Guid& iid, void** object) {
  if (object == nullptr) return kroki::automation::kPointer;
  *object = nullptr;
  if (outer != nullptr) return kroki::automation::kNoAggregation;
  IClassFactory* factory = nullptr;
  {
    std::lock_guard lock(TableMutex());
    for (const Entry& entry : Table()) {
      if (entry.clsid == clsid) {
        factory = entry.factory;
        // Taken under the lock: a revoke on another thread could otherwise release the last
        // reference before CreateInstance runs.
        factory->AddRef();
        break;
      }
    }
  }
  if (factory == nullptr) return kroki::automation::kClassNotRegistered;
  const HResult status = factory->CreateInstance(nullptr, iid, object);
  factory->Release();
  if (kroki::automation::Failed(status)) *object = nullptr;
  return status;
}

}  // extern "C"
