#include "host/host_math.h"

#include <cmath>
#include <string>

#include "host/errors.h"

namespace kroki::host {

double HostMath::Distance(const HostCoord& a, const HostCoord& b, int mode) const {
  if (mode != 0) throw HostError("Distance: unknown mode " + std::to_string(mode));
  return std::hypot(b.X() - a.X(), b.Y() - a.Y());
}

HostCoord HostMath::RotatePoint(const HostCoord& centre, const HostCoord& p, double angle) const {
  // Counter-clockwise on screen (X up, Y right): east turns towards north.
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const double dy = p.Y() - centre.Y();
  const double dx = p.X() - centre.X();
  return HostCoord(centre.X() + dy * s + dx * c, centre.Y() + dy * c - dx * s, p.Z());
}

HostCoord HostMath::PointAlong(const HostCoord& from, const HostCoord& to, double along, double side) const {
  double ux = to.X() - from.X();
  double uy = to.Y() - from.Y();
  const double length = std::hypot(ux, uy);
  if (length == 0.0) {
    ux = 1.0;
    uy = 0.0;
  } else {
    ux /= length;
    uy /= length;
  }
  // The right-hand normal of direction (ux, uy) on screen: turning a
  // direction clockwise by 90 degrees maps north (1, 0) to east (0, 1).
  const double rx = -uy;
  const double ry = ux;
  return HostCoord(from.X() + ux * along + rx * side, from.Y() + uy * along + ry * side, from.Z());
}

}  // namespace kroki::host
