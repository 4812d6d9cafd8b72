// The sheet collection: the objects chosen for one sketch, in order.
#pragma once

#include <optional>
#include <vector>

#include "host/object.h"
#include "host/polyline.h"

namespace kroki::sketch {

// One chosen object: a copy of an object of the project drawing, or an
// object made for the sketch (never drawn in the project drawing); the
// geometry it is placed with, when it has one (areas and lines).
struct CollectedObject {
  host::HostObject object;
  int position = 0;  // orders the entries only
  std::optional<host::HostPolyline> geometry;

  friend bool operator==(const CollectedObject&, const CollectedObject&) = default;
};

// The collection of one sheet. The position starts at 0 and advances by
// one for every object the selection looks at (and by a piece's index for
// the pieces of a neighbouring block).
struct SheetCollection {
  std::vector<CollectedObject> entries;
  int position = 0;

  void Add(host::HostObject object, std::optional<host::HostPolyline> geometry = std::nullopt) {
    entries.push_back({std::move(object), position, std::move(geometry)});
  }
};

}  // namespace kroki::sketch
