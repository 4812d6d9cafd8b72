// The host application's automation objects, as the tool library asks for
// them: the class identifiers of their creators, the interface identifiers
// they answer, and the interfaces. Each interface hands out the host object
// it stands for; the object lives as long as the interface reference.
#pragma once

#include "automation/com.h"

namespace kroki::host {
class HostApp;
class HostLayers;
class HostMath;
class HostSelection;
}  // namespace kroki::host

namespace kroki::automation {

// The application object (creator CoNCSObj).
inline constexpr Guid kClsidNcsObj = {0xE1C08603, 0xCF16, 0x11D3, {0xB9, 0x5C, 0x00, 0x00, 0x21, 0x50, 0x4B, 0x88}};
inline constexpr Guid kIidNcsObj = {0xE1C08601, 0xCF16, 0x11D3, {0xB9, 0x5C, 0x00, 0x00, 0x21, 0x50, 0x4B, 0x88}};
// The layer manager (CoNetcadLayerManagerMC).
inline constexpr Guid kClsidLayerManager = {
    0xA61799FC, 0x3408, 0x42CB, {0x87, 0xDF, 0x47, 0x03, 0x53, 0xC3, 0x52, 0x36}};
inline constexpr Guid kIidLayerManager = {0x95997959, 0x938F, 0x4616, {0x88, 0xA0, 0x49, 0x02, 0xC4, 0x28, 0xD9, 0x4E}};
// The geometry object (CoNCMath).
inline constexpr Guid kClsidMath = {0xE06B69C3, 0x5E93, 0x11D6, {0xBC, 0x12, 0x00, 0xA0, 0xD2, 0x13, 0x61, 0x35}};
inline constexpr Guid kIidMath = {0xE06B69C1, 0x5E93, 0x11D6, {0xBC, 0x12, 0x00, 0xA0, 0xD2, 0x13, 0x61, 0x35}};
// The selection status object (CoNCSelectStatus).
inline constexpr Guid kClsidSelectStatus = {
    0xE949E152, 0xD3FB, 0x11D3, {0xB9, 0x61, 0x00, 0x00, 0x21, 0x50, 0x4B, 0x88}};
inline constexpr Guid kIidSelectStatus = {0xE949E150, 0xD3FB, 0x11D3, {0xB9, 0x61, 0x00, 0x00, 0x21, 0x50, 0x4B, 0x88}};
// The selection set (CoNCSelectionSet).
inline constexpr Guid kClsidSelectionSet = {
    0xE949E157, 0xD3FB, 0x11D3, {0xB9, 0x61, 0x00, 0x00, 0x21, 0x50, 0x4B, 0x88}};
inline constexpr Guid kIidSelectionSet = {0xE949E155, 0xD3FB, 0x11D3, {0xB9, 0x61, 0x00, 0x00, 0x21, 0x50, 0x4B, 0x88}};

class INcsObj : public IUnknown {
 public:
  virtual host::HostApp* App() = 0;

 protected:
  ~INcsObj() = default;
};

class ILayerManager : public IUnknown {
 public:
  virtual host::HostLayers* Layers() = 0;

 protected:
  ~ILayerManager() = default;
};

class INcMath : public IUnknown {
 public:
  virtual host::HostMath* Math() = 0;

 protected:
  ~INcMath() = default;
};

// Held by the tool library only; no operation calls it.
class INcSelectStatus : public IUnknown {
 public:
  virtual std::int32_t SelectedCount() = 0;

 protected:
  ~INcSelectStatus() = default;
};

class INcSelectionSet : public IUnknown {
 public:
  virtual host::HostSelection* Selection() = 0;

 protected:
  ~INcSelectionSet() = default;
};

}  // namespace kroki::automation
