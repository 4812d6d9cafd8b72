/*
 * Builds, extends, tests and clips axis-parallel boxes. X runs north and Y east, so the width
 * comes from Y and the height from X. The corners are kept sorted, which the tests and the
 * clipping rely on. null_ marks a box without points: Include starts it from the first point,
 * while the tests, ClipSegment and Grow return early.
 */
#include "host/world_type.h"

#include <algorithm>
#include <cmath>

#include "host/polyline.h"

namespace kroki::host {

HostWorldType::HostWorldType(const HostCoord& a, const HostCoord& b)
    : lower_(std::min(a.X(), b.X()), std::min(a.Y(), b.Y())),
      upper_(std::max(a.X(), b.X()), std::max(a.Y(), b.Y())),
      null_(false) {}

HostCoord HostWorldType::Centre() const {
  return HostCoord((lower_.X() + upper_.X()) / 2.0, (lower_.Y() + upper_.Y()) / 2.0);
}

double HostWorldType::Diagonal() const { return null_ ? 0.0 : std::hypot(Width(), Height()); }

HostPolyline HostWorldType::AsPolyline() const {
  if (null_) return HostPolyline({}, true);
  // Lower corner, then east, north-east, north: counter-clockwise on screen.
  return HostPolyline({lower_, HostCoord(lower_.X(), upper_.Y()), upper_, HostCoord(upper_.X(), lower_.Y())}, true);
}

void HostWorldType::Include(const HostCoord& p) {
  if (null_) {
    lower_ = upper_ = HostCoord(p.X(), p.Y());
    null_ = false;
    return;
  }
  lower_ = HostCoord(std::min(lower_.X(), p.X()), std::min(lower_.Y(), p.Y()));
  upper_ = HostCoord(std::max(upper_.X(), p.X()), std::max(upper_.Y(), p.Y()));
}

// A null box is skipped because its corners are not points to include.
void HostWorldType::Include(const HostWorldType& box) {
  if (box.null_) return;
  Include(box.lower_);
  Include(box.upper_);
}

bool HostWorldType::Intersects(const HostWorldType& other) const {
  if (null_ || other.null_) return false;
  return lower_.X() <= other.upper_.X() && other.lower_.X() <= upper_.X() && lower_.Y() <= other.upper_.Y() &&
         other.lower_.Y() <= upper_.Y();
}

bool HostWorldType::ContainsPoint(const HostCoord& p) const {
  return !null_ && p.X() >= lower_.X() && p.X() <= upper_.X() && p.Y() >= lower_.Y() && p.Y() <= upper_.Y();
}

// Each side narrows the range t0 to t1. With a box from X 0 to 10 and a segment from X -5 to 15,
// dx is 20: the lower side gives t0 = -5 / -20 = 0.25, the upper side t1 = 15 / 20 = 0.75, so the
// ends move to X 0 and 10.
bool HostWorldType::ClipSegment(HostCoord& a, HostCoord& b) const {
  if (null_) return false;
  // Liang-Barsky: the segment a + t (b - a), t in [0, 1].
  const double dx = b.X() - a.X();
  const double dy = b.Y() - a.Y();
  double t0 = 0.0;
  double t1 = 1.0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.X() - lower_.X(), upper_.X() - a.X(), a.Y() - lower_.Y(), upper_.Y() - a.Y()};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;  // parallel and outside
      continue;
    }
    const double t = q[i] / p[i];
    // A negative p means the segment enters across this side, a positive one that it leaves.
    // Entering after t1 or leaving before t0 misses the box.
    if (p[i] < 0.0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  // a is overwritten first, so b must be computed from this copy. Each end keeps its own Z.
  const HostCoord start = a;
  if (t0 > 0.0) a = HostCoord(start.X() + t0 * dx, start.Y() + t0 * dy, start.Z());
  if (t1 < 1.0) b = HostCoord(start.X() + t1 * dx, start.Y() + t1 * dy, b.Z());
  return true;
}

void HostWorldType::Grow(double dy, double dx) {
  if (null_) return;
  lower_ = HostCoord(lower_.X() - dx, lower_.Y() - dy);
  upper_ = HostCoord(upper_.X() + dx, upper_.Y() + dy);
  // A box shrunk past nothing collapses to its centre line rather than invert.
  if (lower_.X() > upper_.X()) {
    // For example, X from 0 to 4 shrunk by 3 gives 3 and 1, and both become 2.
    const double mid = (lower_.X() + upper_.X()) / 2.0;
    lower_.SetX(mid);
    upper_.SetX(mid);
  }
  if (lower_.Y() > upper_.Y()) {
    const double mid = (lower_.Y() + upper_.Y()) / 2.0;
    lower_.SetY(mid);
    upper_.SetY(mid);
  }
}

}  // namespace kroki::host
