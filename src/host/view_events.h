// Events that a drawing view listens to.
#pragma once

#include <string>

#include "host/world_type.h"

namespace kroki::host {

// The host reports what a view should show. Every method has an empty
// default, so a listener overrides only what it needs; with no listener the
// events go nowhere.
class ViewListener {
 public:
  virtual ~ViewListener() = default;
  virtual void OnHighlight(int /*index*/, int /*mode*/) {}
  virtual void OnZoom(const HostWorldType& /*window*/) {}
  virtual void OnRedraw() {}
  virtual void OnRegen() {}
  // The active drawing changed (opened, closed, switched).
  virtual void OnActiveDrawingChanged() {}
  virtual void OnProgressBegin(const std::string& /*caption*/, int /*total*/) {}
  virtual void OnProgressStep(int /*done*/) {}
  virtual void OnProgressEnd() {}
};

}  // namespace kroki::host
