// Which object of a drawing a click in the view means.
#pragma once

#include <optional>

#include "cadhost/document.h"
#include "host/coord.h"
#include "host/enum_set.h"
#include "host/object.h"

namespace kroki::cadhost {

// Distance in drawing units from p to what the object draws: its lines, a
// point's place, a circle's rim, a symbol's disc; 0 inside a text's
// outline or a symbol's disc.
double DistanceToObject(const host::HostObject& object, const host::HostCoord& p);

// The drawing index of the object a click at p picks, among the objects on
// layers that are on and not locked, of the types in `types` (empty: any):
// the object drawn nearest to p within `tolerance` drawing units (the
// later drawn one on a tie); else the smallest area or circle that holds p
// (so that a click inside a parcel picks the parcel, not the block around
// it). Nothing when no object qualifies.
std::optional<int> ObjectAt(const Document& document, const host::HostCoord& p, double tolerance,
                            const host::HostEnumSet& types);

}  // namespace kroki::cadhost
