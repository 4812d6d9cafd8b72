// A minimal binary object interface in the manner of COM, for the tool
// library and the host application that loads it: GUIDs, status codes,
// IUnknown, IClassFactory and a small IDispatch.
//
// Interfaces are abstract classes without data and without a virtual
// destructor, so that their vtable slots are exactly the declared methods
// in declaration order; both sides are built by the same compiler.
// Methods never throw: every failure is a status.
#pragma once

#include <cstdint>
#include <cstring>

namespace kroki::automation {

struct Guid {
  std::uint32_t data1;
  std::uint16_t data2;
  std::uint16_t data3;
  std::uint8_t data4[8];

  friend bool operator==(const Guid& a, const Guid& b) { return std::memcmp(&a, &b, sizeof(Guid)) == 0; }
};

using HResult = std::int32_t;
using DispId = std::int32_t;
// A 16-bit boolean: 0 is false, any other value true; true is written as
// all bits set.
using VariantBool = std::int16_t;
inline constexpr VariantBool kVariantTrue = -1;
inline constexpr VariantBool kVariantFalse = 0;

inline constexpr HResult kOk = 0;
inline constexpr HResult kFalse = 1;
inline constexpr HResult kNotImplemented = static_cast<HResult>(0x80004001);
inline constexpr HResult kNoInterface = static_cast<HResult>(0x80004002);
inline constexpr HResult kPointer = static_cast<HResult>(0x80004003);
inline constexpr HResult kFail = static_cast<HResult>(0x80004005);
inline constexpr HResult kUnexpected = static_cast<HResult>(0x8000FFFF);
inline constexpr HResult kOutOfMemory = static_cast<HResult>(0x8007000E);
inline constexpr HResult kInvalidArg = static_cast<HResult>(0x80070057);
inline constexpr HResult kNoAggregation = static_cast<HResult>(0x80040110);
inline constexpr HResult kClassNotAvailable = static_cast<HResult>(0x80040111);
inline constexpr HResult kClassNotRegistered = static_cast<HResult>(0x80040154);
inline constexpr HResult kMemberNotFound = static_cast<HResult>(0x80020003);
inline constexpr HResult kBadParamCount = static_cast<HResult>(0x8002000E);
inline constexpr HResult kTypeMismatch = static_cast<HResult>(0x80020005);
inline constexpr HResult kUnknownName = static_cast<HResult>(0x80020006);
inline constexpr HResult kNoNamedArgs = static_cast<HResult>(0x80020007);
// The DispID of a name that GetIDsOfNames does not know.
inline constexpr DispId kDispIdUnknown = -1;

inline bool Succeeded(HResult status) { return status >= 0; }
inline bool Failed(HResult status) { return status < 0; }

// {00000000-0000-0000-C000-000000000046}
inline constexpr Guid kIidUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {00000001-0000-0000-C000-000000000046}
inline constexpr Guid kIidClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {00020400-0000-0000-C000-000000000046}
inline constexpr Guid kIidDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class IUnknown {
 public:
  virtual HResult QueryInterface(const Guid& iid, void** object) = 0;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
 public:
  virtual HResult CreateInstance(IUnknown* outer, const Guid& iid, void** object) = 0;
  virtual HResult LockServer(std::int32_t lock) = 0;

 protected:
  ~IClassFactory() = default;
};

// Variant types used by the dispatch calls here: the 16-bit boolean and
// its by-reference form.
inline constexpr std::uint16_t kVtBool = 11;
inline constexpr std::uint16_t kVtByRef = 0x4000;

struct Variant {
  std::uint16_t vt = 0;
  std::uint16_t reserved[3] = {0, 0, 0};
  union {
    VariantBool bool_value;
    VariantBool* bool_ref;
    std::int64_t padding[2];
  };
  Variant() : padding{0, 0} {}
};

// Arguments of Invoke, last argument first, as in COM.
struct DispParams {
  Variant* args = nullptr;
  DispId* named_args = nullptr;
  std::uint32_t arg_count = 0;
  std::uint32_t named_arg_count = 0;
};

inline constexpr std::uint16_t kDispatchMethod = 1;
inline constexpr std::uint16_t kDispatchPropertyGet = 2;

// IDispatch with its four slots. Type information is not offered
// (GetTypeInfoCount gives 0); names are plain UTF-8 strings.
class IDispatch : public IUnknown {
 public:
  virtual HResult GetTypeInfoCount(std::uint32_t* count) = 0;
  virtual HResult GetTypeInfo(std::uint32_t index, std::uint32_t locale, void** type_info) = 0;
  virtual HResult GetIDsOfNames(const Guid& iid, const char** names, std::uint32_t count, std::uint32_t locale,
                                DispId* ids) = 0;
  virtual HResult Invoke(DispId member, const Guid& iid, std::uint32_t locale, std::uint16_t flags, DispParams* params,
                         Variant* result, void* exception_info, std::uint32_t* arg_error) = 0;

 protected:
  ~IDispatch() = default;
};

}  // namespace kroki::automation
