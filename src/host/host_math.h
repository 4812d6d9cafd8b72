// HostMath: plane geometry helpers of the host.
#pragma once

#include "host/coord.h"

namespace kroki::host {

class HostMath {
 public:
  // Plane distance in metres; mode is accepted for the host's signature and
  // must be 0.
  double Distance(const HostCoord& a, const HostCoord& b, int mode = 0) const;
  // p turned about centre by angle radians; a positive angle turns
  // counter-clockwise on screen.
  HostCoord RotatePoint(const HostCoord& centre, const HostCoord& p, double angle) const;
  // The point at distance along from `from` towards `to`, moved sideways by
  // side: a positive side lies to the right of the direction from-to as
  // seen on screen, a negative side to the left. When from and to coincide
  // the direction is +X.
  HostCoord PointAlong(const HostCoord& from, const HostCoord& to, double along, double side) const;
};

}  // namespace kroki::host
