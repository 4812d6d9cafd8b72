/*
 * Converts integer paths to Clipper's types and back without scaling, keeping no state between
 * calls.
 */
#include "sheets/outline_union.h"

#include <clipper.hpp>

#include <algorithm>

namespace kroki::sheets {

using geometry::IntPath;
using geometry::IntPoint;

namespace {

ClipperLib::Path ToClipper(const IntPath& path) {
  ClipperLib::Path out;
  out.reserve(path.size());
  for (const IntPoint& p : path) out.emplace_back(p.x, p.y);
  return out;
}

}  // namespace

double PathArea(const IntPath& path) { return ClipperLib::Area(ToClipper(path)); }

IntPath Oriented(IntPath path) {
  // The path (0,0), (0,2), (2,2), (2,0) has area -4 and is reversed; one of zero area stays as it
  // is.
  if (PathArea(path) < 0.0) std::reverse(path.begin(), path.end());
  return path;
}

IntPath UnionFirstRing(const std::vector<IntPath>& paths) {
  ClipperLib::Clipper clipper;
  for (const IntPath& path : paths) {
    // Clipper refuses paths of fewer than three points; they add nothing.
    if (path.size() >= 3) clipper.AddPath(ToClipper(path), ClipperLib::ptSubject, true);
  }
  ClipperLib::Paths result;
  // Paths should all turn the same way, as Oriented leaves them: where two of opposite turn
  // overlap, windings +1 and -1 sum to 0 and the overlap drops out. A failed run also gives an
  // empty path.
  if (!clipper.Execute(ClipperLib::ctUnion, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero) || result.empty()) {
    return {};
  }
  IntPath ring;
  ring.reserve(result.front().size());
  for (const ClipperLib::IntPoint& p : result.front()) ring.push_back({p.X, p.Y});
  return ring;
}

}  // namespace kroki::sheets
