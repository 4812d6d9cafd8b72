// HostWorldType: an axis-parallel box of the drawing.
#pragma once

#include "host/coord.h"

namespace kroki::host {

class HostPolyline;

// A box given by its lower (smallest X and Y) and upper corner. A
// default-made box is null: it holds no point, has area 0, intersects
// nothing, and the first Include makes it the included point or box.
class HostWorldType {
 public:
  HostWorldType() = default;
  // Any two opposite corners; they are sorted.
  HostWorldType(const HostCoord& a, const HostCoord& b);

  bool IsNull() const { return null_; }
  const HostCoord& LowerCorner() const { return lower_; }
  const HostCoord& UpperCorner() const { return upper_; }
  double Width() const { return null_ ? 0.0 : upper_.Y() - lower_.Y(); }   // along Y (easting)
  double Height() const { return null_ ? 0.0 : upper_.X() - lower_.X(); }  // along X (northing)
  HostCoord Centre() const;
  double Diagonal() const;

  // The box as a closed polyline of four vertices, counter-clockwise on
  // screen, starting at the lower corner.
  HostPolyline AsPolyline() const;
  double Area() const { return Width() * Height(); }

  void Include(const HostCoord& p);
  void Include(const HostWorldType& box);
  // True when the boxes share at least one point (touching counts).
  bool Intersects(const HostWorldType& other) const;
  bool ContainsPoint(const HostCoord& p) const;
  // Clips the segment a-b to the box. Returns false when the segment stays
  // outside; otherwise a and b become the points where the segment enters
  // and leaves the box (unchanged when they are inside).
  bool ClipSegment(HostCoord& a, HostCoord& b) const;
  // Grows the box by dy on both sides along Y and dx on both sides along X
  // (negative values shrink it). A null box stays null.
  void Grow(double dy, double dx);

  friend bool operator==(const HostWorldType&, const HostWorldType&) = default;

 private:
  HostCoord lower_;
  HostCoord upper_;
  bool null_ = true;
};

}  // namespace kroki::host
