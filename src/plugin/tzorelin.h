// Tzorelin: the tool library's automation class, with the dual interface
// IZorelinObj that the host drives (SetNetcad, SetLayer, setSelect hand
// over the host objects; ShowMyForm opens the tool window; formavail and
// ProcessMessages keep it going). Every member returns a status; no
// exception leaves a member.
#pragma once

#include <atomic>
#include <cstdint>

#include "automation/zorelin.h"

namespace kroki::plugin {

class Tzorelin final : public automation::IZorelinObj {
 public:
  Tzorelin();
  Tzorelin(const Tzorelin&) = delete;
  Tzorelin& operator=(const Tzorelin&) = delete;

  // IUnknown
  automation::HResult QueryInterface(const automation::Guid& iid, void** object) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;

  // IDispatch: no type information; the six member names; Invoke by DispID.
  automation::HResult GetTypeInfoCount(std::uint32_t* count) override;
  automation::HResult GetTypeInfo(std::uint32_t index, std::uint32_t locale, void** type_info) override;
  automation::HResult GetIDsOfNames(const automation::Guid& iid, const char** names, std::uint32_t count,
                                    std::uint32_t locale, automation::DispId* ids) override;
  automation::HResult Invoke(automation::DispId member, const automation::Guid& iid, std::uint32_t locale,
                             std::uint16_t flags, automation::DispParams* params, automation::Variant* result,
                             void* exception_info, std::uint32_t* arg_error) override;

  // IZorelinObj
  automation::HResult SetNetcad(automation::VariantBool yarat) override;
  automation::HResult ShowMyForm() override;
  automation::HResult formavail(automation::VariantBool* value) override;
  automation::HResult ProcessMessages() override;
  automation::HResult SetLayer(automation::VariantBool yarat) override;
  automation::HResult setSelect(automation::VariantBool yarat) override;

 private:
  ~Tzorelin();
  std::atomic<std::uint32_t> count_{1};
};

// The class factory of Tzorelin that DllGetClassObject hands out.
class TzorelinFactory final : public automation::IClassFactory {
 public:
  TzorelinFactory();
  automation::HResult QueryInterface(const automation::Guid& iid, void** object) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;
  automation::HResult CreateInstance(automation::IUnknown* outer, const automation::Guid& iid, void** object) override;
  automation::HResult LockServer(std::int32_t lock) override;

 private:
  ~TzorelinFactory();
  std::atomic<std::uint32_t> count_{1};
};

// The status of DllCanUnloadNow: kOk when no object, lock or window of the
// library is alive, kFalse otherwise.
automation::HResult CanUnloadNow();

}  // namespace kroki::plugin
