/*
 * Reads a set's member by position, throwing HostError outside the set.
 */
#include "host/enum_set.h"

#include <string>

#include "host/errors.h"

namespace kroki::host {

int HostEnumSet::Item(int i) const {
  if (i < 0 || i >= Count()) {
    throw HostError("set item " + std::to_string(i) + " out of range (the set has " + std::to_string(Count()) + ")");
  }
  // i is never negative here, so the cast cannot wrap.
  return items_[static_cast<std::size_t>(i)];
}

}  // namespace kroki::host
