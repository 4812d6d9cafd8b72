/*
 * Exposes a reference-counted automation object, with a factory for it, through which a script or
 * other client connects the library to its host and opens the library's window. A call by name
 * goes through GetIDsOfNames to an id and through Invoke to the method; a client can also call the
 * methods directly. The objects carry little but their reference count: host references, window,
 * owner and usage counters sit in the state returned by Library(), so every instance acts on the
 * same connection. SetNetcad and SetLayer must succeed before ShowMyForm will open a window. After
 * that the client calls ProcessMessages repeatedly, which runs Qt's events, and polls formavail to
 * learn when the window has gone.
 */
#include "plugin/tzorelin.h"

#include <cstring>
#include <exception>
#include <new>
#include <string>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include "automation/class_registry.h"
#include "automation/host_objects.h"
#include "host/host_app.h"
#include "plugin/dialog_sink.h"
#include "plugin/library_state.h"
#include "plugin/project_path.h"
#include "plugin/tform1.h"

namespace kroki::plugin {
namespace {

using automation::DispId;
using automation::Guid;
using automation::HResult;
using automation::VariantBool;

// How long ProcessMessages waits for an event when none is pending.
constexpr int kIdleWaitMs = 50;

// Runs a member body; every exception becomes a failure status.
template <typename Body>
HResult Guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return automation::kOutOfMemory;
  } catch (...) {
    return automation::kFail;
  }
}

// Makes a host object by its creator's class and the interface asked for;
// on failure the reference stays empty and the creator's status is
// returned.
template <typename Interface>
HResult Create(const Guid& clsid, const Guid& iid, CountedRef<Interface>& into) {
  into.Reset();
  void* made = nullptr;
  const HResult status = KrokiCreateInstance(clsid, nullptr, iid, &made);
  if (automation::Failed(status)) return status;
  // A creator may report success and still deliver no object; callers use the reference straight
  // after a success status, so that counts as a failure.
  if (made == nullptr) return automation::kPointer;
  into = CountedRef<Interface>::Adopt(static_cast<Interface*>(made));
  return automation::kOk;
}

// The host's top-level window named by a window handle, if this process
// has one.
QWidget* WindowOf(std::intptr_t handle) {
  // Null is a usable answer here: it leaves the library's windows without an owner.
  if (handle == 0 || QCoreApplication::instance() == nullptr) return nullptr;
  QWidget* widget = QWidget::find(static_cast<WId>(handle));
  // The handle may name a child widget, so the search climbs to the window that contains it.
  return widget != nullptr ? widget->window() : nullptr;
}

// Gives the library's windows their owner.
void ApplyOwner() {
  LibraryState& library = Library();
  if (library.main_window) library.main_window->SetOwner(library.owner);
}

struct MemberName {
  const char* name;
  DispId id;
};
// A member that should be callable by name needs an entry here and a case in Invoke. Names must
// differ by more than case, because SameName ignores it.
constexpr MemberName kMembers[] = {
    {"SetNetcad", automation::kDispSetNetcad}, {"ShowMyForm", automation::kDispShowMyForm},
    {"formavail", automation::kDispFormavail}, {"ProcessMessages", automation::kDispProcessMessages},
    {"SetLayer", automation::kDispSetLayer},   {"setSelect", automation::kDispSetSelect},
};

bool SameName(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(*a) != lower(*b)) return false;
  }
  // Both strings must end together; otherwise "SetLay" would match "SetLayer".
  return *a == 0 && *b == 0;
}

// The 16-bit boolean of an argument, by value or by reference.
HResult BoolArgument(const automation::Variant& arg, VariantBool& value) {
  if (arg.vt == automation::kVtBool) {
    value = arg.bool_value;
    return automation::kOk;
  }
  if (arg.vt == (automation::kVtBool | automation::kVtByRef) && arg.bool_ref != nullptr) {
    value = *arg.bool_ref;
    return automation::kOk;
  }
  return automation::kTypeMismatch;
}

}  // namespace

// --- Tzorelin -----------------------------------------------------------------

Tzorelin::Tzorelin() { ++Library().objects; }
Tzorelin::~Tzorelin() { --Library().objects; }

// One pointer serves all four ids. The cast comes before the store because a void pointer keeps no
// type, and the client will read it as the interface.
HResult Tzorelin::QueryInterface(const Guid& iid, void** object) {
  if (object == nullptr) return automation::kPointer;
  if (iid == automation::kIidUnknown || iid == automation::kIidDispatch || iid == automation::kIidZorelinObj ||
      iid == automation::kIidTzorelin) {
    *object = static_cast<automation::IZorelinObj*>(this);
    AddRef();
    return automation::kOk;
  }
  *object = nullptr;
  return automation::kNoInterface;
}

std::uint32_t Tzorelin::AddRef() { return ++count_; }

std::uint32_t Tzorelin::Release() {
  // The new count is kept in a local because count_ no longer exists after the delete.
  const std::uint32_t left = --count_;
  if (left == 0) delete this;
  return left;
}

HResult Tzorelin::GetTypeInfoCount(std::uint32_t* count) {
  if (count == nullptr) return automation::kPointer;
  *count = 0;
  return automation::kOk;
}

HResult Tzorelin::GetTypeInfo(std::uint32_t, std::uint32_t, void** type_info) {
  if (type_info != nullptr) *type_info = nullptr;
  return automation::kNotImplemented;
}

// The first name is the member and any further ones are its parameters, which are never known. For
// "SetLayer" plus one parameter name, ids[0] receives the member's id, ids[1] the unknown id, and
// the call returns kUnknownName.
HResult Tzorelin::GetIDsOfNames(const Guid&, const char** names, std::uint32_t count, std::uint32_t, DispId* ids) {
  if (names == nullptr || ids == nullptr) return automation::kPointer;
  if (count == 0) return automation::kOk;
  HResult status = automation::kOk;
  ids[0] = automation::kDispIdUnknown;
  for (const MemberName& member : kMembers) {
    if (names[0] != nullptr && SameName(names[0], member.name)) ids[0] = member.id;
  }
  if (ids[0] == automation::kDispIdUnknown) status = automation::kUnknownName;
  // Parameters are passed by position only.
  for (std::uint32_t i = 1; i < count; ++i) {
    ids[i] = automation::kDispIdUnknown;
    status = automation::kUnknownName;
  }
  return status;
}

// Checks the shape of the call first, then picks the member by id. The flags matter only when
// formavail is read as a property; the other members ignore them.
HResult Tzorelin::Invoke(DispId member, const Guid&, std::uint32_t, std::uint16_t flags, automation::DispParams* params,
                         automation::Variant* result, void*, std::uint32_t* arg_error) {
  return Guarded([&]() -> HResult {
    const std::uint32_t count = params != nullptr ? params->arg_count : 0;
    if (params != nullptr && params->named_arg_count != 0) return automation::kNoNamedArgs;
    if (count > 0 && params->args == nullptr) return automation::kPointer;
    // Shared path of the three on/off members: exactly one argument, converted by BoolArgument,
    // then passed to the given method. On a mismatch the caller is told that argument 0 is at
    // fault.
    auto setter = [&](HResult (Tzorelin::*method)(VariantBool)) -> HResult {
      if (count != 1) return automation::kBadParamCount;
      VariantBool value = 0;
      if (const HResult status = BoolArgument(params->args[0], value); automation::Failed(status)) {
        if (arg_error != nullptr) *arg_error = 0;
        return status;
      }
      return (this->*method)(value);
    };
    switch (member) {
      case automation::kDispSetNetcad:
        return setter(&Tzorelin::SetNetcad);
      case automation::kDispSetLayer:
        return setter(&Tzorelin::SetLayer);
      case automation::kDispSetSelect:
        return setter(&Tzorelin::setSelect);
      case automation::kDispShowMyForm:
        if (count != 0) return automation::kBadParamCount;
        return ShowMyForm();
      case automation::kDispProcessMessages:
        if (count != 0) return automation::kBadParamCount;
        return ProcessMessages();
      case automation::kDispFormavail: {
        VariantBool value = 0;
        if (count == 1) {
          // The out parameter, by reference.
          automation::Variant& arg = params->args[0];
          if (arg.vt != (automation::kVtBool | automation::kVtByRef) || arg.bool_ref == nullptr) {
            if (arg_error != nullptr) *arg_error = 0;
            return automation::kTypeMismatch;
          }
          const HResult status = formavail(arg.bool_ref);
          // The answer goes to the caller's variable and, if a result was asked for, there too.
          if (result != nullptr && automation::Succeeded(status)) {
            result->vt = automation::kVtBool;
            result->bool_value = *arg.bool_ref;
          }
          return status;
        }
        if (count != 0) return automation::kBadParamCount;
        // Read as a property or called without arguments: the value is the
        // result.
        if (result == nullptr && (flags & automation::kDispatchPropertyGet) != 0) return automation::kPointer;
        const HResult status = formavail(&value);
        if (result != nullptr && automation::Succeeded(status)) {
          result->vt = automation::kVtBool;
          result->bool_value = value;
        }
        return status;
      }
      default:
        return automation::kMemberNotFound;
    }
  });
}

// Any nonzero value connects and zero disconnects. If creation fails, HostApp is empty and the
// owner is unchanged.
HResult Tzorelin::SetNetcad(VariantBool yarat) {
  return Guarded([&]() -> HResult {
    LibraryState& library = Library();
    if (yarat != 0) {
      const HResult status = Create(automation::kClsidNcsObj, automation::kIidNcsObj, library.HostApp);
      if (automation::Failed(status)) return status;
      // The owner swap: remember who owned the library's windows and hand
      // them to the host's main window.
      library.saved_owner = library.owner;
      library.owner = WindowOf(library.HostApp->App()->MainWindowHandle());
      // A window that already exists is moved to the new owner at once; one opened later gets it
      // through its constructor.
      ApplyOwner();
      return automation::kOk;
    }
    library.HostApp.Reset();
    library.owner = library.saved_owner;
    library.saved_owner = nullptr;
    ApplyOwner();
    return automation::kOk;
  });
}

HResult Tzorelin::SetLayer(VariantBool yarat) {
  return Guarded([&]() -> HResult {
    LibraryState& library = Library();
    if (yarat != 0) {
      // The braced list is built in full before the loop looks at it, so all three creations are
      // attempted even if the first fails. The first failure in list order is returned, and
      // objects that were made stay held. If only HostMath fails, HostLayers remains set, but
      // ShowMyForm still refuses.
      for (const HResult status :
           {Create(automation::kClsidLayerManager, automation::kIidLayerManager, library.HostLayers),
            Create(automation::kClsidMath, automation::kIidMath, library.HostMath),
            Create(automation::kClsidSelectStatus, automation::kIidSelectStatus, library.HostSelStatus)}) {
        if (automation::Failed(status)) return status;
      }
      return automation::kOk;
    }
    library.HostLayers.Reset();
    library.HostMath.Reset();
    library.HostSelStatus.Reset();
    return automation::kOk;
  });
}

HResult Tzorelin::setSelect(VariantBool yarat) {
  return Guarded([&]() -> HResult {
    LibraryState& library = Library();
    if (yarat != 0) return Create(automation::kClsidSelectionSet, automation::kIidSelectionSet, library.HostSelection);
    library.HostSelection.Reset();
    return automation::kOk;
  });
}

// Success does not prove that a window is open, so a client should ask formavail afterwards.
HResult Tzorelin::ShowMyForm() {
  return Guarded([&]() -> HResult {
    LibraryState& library = Library();
    // The window lives in the host's application object; without one, or
    // without the host objects the operations use, there is no window.
    if (QCoreApplication::instance() == nullptr || !library.HostApp || !library.HostLayers || !library.HostMath) {
      return automation::kUnexpected;
    }
    // Only one window exists at a time; a second call brings it to the front and skips the project
    // search.
    if (library.window_open && library.main_window) {
      library.main_window->raise();
      return automation::kOk;
    }
    host::HostApp& host = *library.HostApp->App();
    // A drawing without a project: one is offered, not a database the
    // surveyor never chose.
    std::optional<std::string> database = FindProjectDatabase(host);
    if (!database) database = OfferNewProject(host, StandardDialogs(), library.owner);
    // Without a database nothing is opened, yet the status is success: declining the offer is not
    // an error.
    if (!database) return automation::kOk;
    auto* window = new TForm1(host, *database, StandardDialogs(), library.owner);
    library.main_window = window;
    // Set before ShowAndOpen, so a formavail call made while the window is opening already answers
    // true.
    library.window_open = true;
    window->SetClosedHandler(ReleaseOnWindowClose);
    window->ShowAndOpen();
    return automation::kOk;
  });
}

HResult Tzorelin::formavail(VariantBool* value) {
  if (value == nullptr) return automation::kPointer;
  *value = Library().window_open ? automation::kVariantTrue : automation::kVariantFalse;
  return automation::kOk;
}

// Runs one round of events and returns, so the client has to keep calling it while the window is
// open.
HResult Tzorelin::ProcessMessages() {
  return Guarded([&]() -> HResult {
    if (QCoreApplication::instance() == nullptr) return automation::kUnexpected;
    // Handles what is pending; when nothing is, waits for the next event,
    // at most kIdleWaitMs (the timer is that event).
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(kIdleWaitMs);
    // With nothing pending this call would block; the timer bounds the wait and so returns control
    // to the client.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The closed window deletes itself once the loop comes round.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return automation::kOk;
  });
}

// --- TzorelinFactory ------------------------------------------------------------

TzorelinFactory::TzorelinFactory() { ++Library().objects; }
TzorelinFactory::~TzorelinFactory() { --Library().objects; }

HResult TzorelinFactory::QueryInterface(const Guid& iid, void** object) {
  if (object == nullptr) return automation::kPointer;
  if (iid == automation::kIidUnknown || iid == automation::kIidClassFactory) {
    *object = static_cast<automation::IClassFactory*>(this);
    AddRef();
    return automation::kOk;
  }
  *object = nullptr;
  return automation::kNoInterface;
}

std::uint32_t TzorelinFactory::AddRef() { return ++count_; }

std::uint32_t TzorelinFactory::Release() {
  const std::uint32_t left = --count_;
  if (left == 0) delete this;
  return left;
}

HResult TzorelinFactory::CreateInstance(automation::IUnknown* outer, const Guid& iid, void** object) {
  if (object == nullptr) return automation::kPointer;
  *object = nullptr;
  if (outer != nullptr) return automation::kNoAggregation;
  return Guarded([&]() -> HResult {
    // The new object's first reference belongs to this function. A successful QueryInterface adds
    // the client's own, which survives the Release below; after a refused id that Release destroys
    // the object.
    auto* made = new Tzorelin();
    const HResult status = made->QueryInterface(iid, object);
    made->Release();
    return status;
  });
}

HResult TzorelinFactory::LockServer(std::int32_t lock) {
  if (lock != 0) {
    ++Library().locks;
  } else if (Library().locks > 0) {
    --Library().locks;
  }
  return automation::kOk;
}

// The window is checked separately because it can outlive the last automation object, and its code
// lives in this library.
HResult CanUnloadNow() {
  const LibraryState& library = Library();
  return library.objects == 0 && library.locks == 0 && !library.window_open ? automation::kOk : automation::kFalse;
}

}  // namespace kroki::plugin
