// HostCoord: a point of the drawing.
#pragma once

#include <cmath>

namespace kroki::host {

// X is the northing (first component), Y the easting, metres. Directions
// are measured from +X clockwise; on screen X points up and Y to the right.
class HostCoord {
 public:
  // Tolerance of SameAs, metres.
  static constexpr double kSameTolerance = 1e-6;

  constexpr HostCoord() = default;
  constexpr HostCoord(double x, double y, double z = 0.0) : x_(x), y_(y), z_(z) {}

  constexpr double X() const { return x_; }
  constexpr double Y() const { return y_; }
  constexpr double Z() const { return z_; }
  void SetX(double x) { x_ = x; }
  void SetY(double y) { y_ = y; }
  void SetZ(double z) { z_ = z; }

  // True when both plane components agree within kSameTolerance.
  bool SameAs(const HostCoord& other) const {
    return std::fabs(x_ - other.x_) <= kSameTolerance && std::fabs(y_ - other.y_) <= kSameTolerance;
  }

  friend constexpr bool operator==(const HostCoord&, const HostCoord&) = default;

 private:
  double x_ = 0.0;
  double y_ = 0.0;
  double z_ = 0.0;
};

}  // namespace kroki::host
