// The tool library's automation identifiers and its dual interface, as the
// host application finds and drives it.
#pragma once

#include "automation/com.h"

namespace kroki::automation {

inline constexpr const char* kToolLibraryName = "zorelinK";
// Type library zorelinK 1.0, locale 0x409.
inline constexpr Guid kLibidZorelinK = {0xA7B5B167, 0xEE5F, 0x4FD5, {0x87, 0xDA, 0x42, 0x7D, 0x02, 0x21, 0x8C, 0x3E}};
// Coclass zorelin ("zorelin Object").
inline constexpr Guid kClsidZorelin = {0xF12FA4DD, 0x3CE3, 0x4D6B, {0xB3, 0xB0, 0x58, 0x5E, 0x9D, 0x17, 0xC9, 0x11}};
// Dual interface IZorelinObj.
inline constexpr Guid kIidZorelinObj = {0xB7F034CB, 0xC107, 0x4E8C, {0xAA, 0xAB, 0xC1, 0xDE, 0xCA, 0x1C, 0x52, 0x1A}};
// Dispatch interface ITzorelin (no members).
inline constexpr Guid kIidTzorelin = {0xF966804F, 0x81C8, 0x4883, {0x9F, 0x15, 0x60, 0xC1, 0xC9, 0x16, 0x88, 0x77}};

// DispIDs of the members.
inline constexpr DispId kDispSetNetcad = 2;
inline constexpr DispId kDispShowMyForm = 4;
inline constexpr DispId kDispFormavail = 5;
inline constexpr DispId kDispProcessMessages = 6;
inline constexpr DispId kDispSetLayer = 201;
inline constexpr DispId kDispSetSelect = 202;

// The six members in their slot order after IDispatch's.
class IZorelinObj : public IDispatch {
 public:
  virtual HResult SetNetcad(VariantBool yarat) = 0;
  virtual HResult ShowMyForm() = 0;
  virtual HResult formavail(VariantBool* value) = 0;
  virtual HResult ProcessMessages() = 0;
  virtual HResult SetLayer(VariantBool yarat) = 0;
  virtual HResult setSelect(VariantBool yarat) = 0;

 protected:
  ~IZorelinObj() = default;
};

// The library's exported entry points.
extern "C" {
using DllGetClassObjectFn = HResult (*)(const Guid& clsid, const Guid& iid, void** object);
using DllCanUnloadNowFn = HResult (*)();
using DllRegisterServerFn = HResult (*)();
using DllUnregisterServerFn = HResult (*)();
}

}  // namespace kroki::automation
