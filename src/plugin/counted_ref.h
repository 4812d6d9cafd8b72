// CountedRef: an owning reference to an object of the automation runtime.
// It holds one count (AddRef'ed when taken, Release'd when reset or
// destroyed), so a host object lives exactly as long as the library keeps
// it.
#pragma once

#include <utility>

namespace kroki::plugin {

template <typename Interface>
class CountedRef {
 public:
  CountedRef() = default;
  // Takes over a reference the caller already owns (as KrokiCreateInstance
  // hands it out).
  static CountedRef Adopt(Interface* object) {
    CountedRef ref;
    ref.object_ = object;
    return ref;
  }
  CountedRef(const CountedRef& other) : object_(other.object_) {
    if (object_ != nullptr) object_->AddRef();
  }
  CountedRef(CountedRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  CountedRef& operator=(CountedRef other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~CountedRef() { Reset(); }

  void Reset() noexcept {
    if (Interface* object = std::exchange(object_, nullptr)) object->Release();
  }
  Interface* Get() const { return object_; }
  Interface* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  Interface* object_ = nullptr;
};

}  // namespace kroki::plugin
