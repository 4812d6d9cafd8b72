// Shapes in the national grid for test drawings: coordinates near
// northing 4,500,000 and easting 500,000, where the precision problems of
// large numbers show.
#pragma once

#include "host/polyline.h"

namespace kroki::testing {

inline constexpr double kGridX = 4500000.0;  // northing of the origin
inline constexpr double kGridY = 500000.0;   // easting of the origin

// A closed box with its lower corner at (kGridX + x, kGridY + y), along_x
// metres along X (north) and along_y along Y (east).
inline host::HostPolyline GridBox(double x, double y, double along_x, double along_y) {
  using host::HostCoord;
  return host::HostPolyline(
      {HostCoord(kGridX + x, kGridY + y), HostCoord(kGridX + x, kGridY + y + along_y),
       HostCoord(kGridX + x + along_x, kGridY + y + along_y), HostCoord(kGridX + x + along_x, kGridY + y)},
      true);
}

inline host::HostPolyline GridSquare(double x, double y, double side) { return GridBox(x, y, side, side); }

}  // namespace kroki::testing
