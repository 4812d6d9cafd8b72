/*
 * Answers geometric questions about one drawing object and moves it in place. Most methods branch
 * on the type code: lines, circles, texts and symbols work from the points and sizes held in the
 * object, while polylines and areas hand over to the rings in geometry_. RotateBy and Transform
 * instead change the points and rings whatever the type, so no stored coordinate is left behind.
 * IsRing decides whether a polyline object counts as an area, and both Area and ContainsPoint
 * depend on it.
 */
#include "host/object.h"

#include <cmath>
#include <numbers>

#include "host/text_metrics.h"

namespace kroki::host {
namespace {

constexpr double kPointHalfSize = 0.05;

// Z is kept. With centre (0, 0) and a quarter turn, s is 1 and c is 0, so the point X 0, Y 1
// (east) goes to X 1, Y 0 (north).
HostCoord Rotate(const HostCoord& centre, const HostCoord& p, double angle) {
  // Screen axes: Y to the right (east), X up (north). A counter-clockwise
  // turn on screen moves east towards north.
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const double dy = p.Y() - centre.Y();
  const double dx = p.X() - centre.X();
  return HostCoord(centre.X() + dy * s + dx * c, centre.Y() + dy * c - dx * s, p.Z());
}

// Moves and scales in the plane and keeps p's own Z. With from.X 10, to.X 100 and factor 2, an X
// of 12 becomes 100 + 2 * 2 = 104.
HostCoord Map(const HostCoord& from, const HostCoord& to, double factor, const HostCoord& p) {
  return HostCoord(to.X() + (p.X() - from.X()) * factor, to.Y() + (p.Y() - from.Y()) * factor, p.Z());
}

template <typename F>
void ForEachRing(HostComplexPoly& geometry, F&& f) {
  for (HostPolyline& ring : geometry.MutableOuterRings()) f(ring);
  for (HostPolyline& ring : geometry.MutableHoles()) f(ring);
}

}  // namespace

bool IsKnownTypeCode(int code) {
  switch (code) {
    case kTypePoint:
    case kTypeLine:
    case kTypeCircle:
    case kTypeText:
    case kTypeSymbol:
    case kTypePolyline:
      return true;
    // Code 4 ends here too, as no type has it.
    default:
      return false;
  }
}

// Returns a copy, so a changed ring has to go back through SetPolyline. A line builds its answer
// from its two points and ignores geometry_.
HostPolyline HostObject::Polyline() const {
  if (type_ == kTypeLine) return HostPolyline({p1_, p2_}, false);
  if (geometry_.OuterRings().empty()) return {};
  return geometry_.OuterRings().front();
}

// Replaces only the first outer ring; further outer rings and the holes stay as they are.
void HostObject::SetPolyline(HostPolyline ring) {
  if (geometry_.MutableOuterRings().empty()) {
    geometry_.MutableOuterRings().push_back(std::move(ring));
  } else {
    geometry_.MutableOuterRings().front() = std::move(ring);
  }
}

bool HostObject::IsClosed() const {
  return type_ == kTypePolyline && !geometry_.OuterRings().empty() && geometry_.OuterRings().front().IsClosed();
}

bool HostObject::IsRing() const {
  return type_ == kTypePolyline && !geometry_.OuterRings().empty() && geometry_.OuterRings().front().IsRing();
}

int HostObject::VertexCount() const {
  switch (type_) {
    case kTypePolyline:
      return geometry_.OuterRings().empty() ? 0 : geometry_.OuterRings().front().VertexCount();
    case kTypeLine:
      return 2;
    case kTypeText:
      return text_attribute_;
    case kTypePoint:
    case kTypeCircle:
    case kTypeSymbol:
      return 1;
    default:
      return 0;
  }
}

HostWorldType HostObject::Extent() const {
  switch (type_) {
    case kTypePoint:
      return HostWorldType(HostCoord(p1_.X() - kPointHalfSize, p1_.Y() - kPointHalfSize),
                           HostCoord(p1_.X() + kPointHalfSize, p1_.Y() + kPointHalfSize));
    case kTypeLine:
      return HostWorldType(p1_, p2_);
    case kTypeCircle:
      return HostWorldType(HostCoord(p1_.X() - radius_, p1_.Y() - radius_),
                           HostCoord(p1_.X() + radius_, p1_.Y() + radius_));
    case kTypeSymbol: {
      // A negative size counts as 0, and the point margin keeps the box from shrinking to nothing:
      // size 2 gives a half width of 1.05.
      const double half = std::max(symbol_size_, 0.0) / 2.0 + kPointHalfSize;
      return HostWorldType(HostCoord(p1_.X() - half, p1_.Y() - half), HostCoord(p1_.X() + half, p1_.Y() + half));
    }
    case kTypeText: {
      HostWorldType box = TextOutline(*this).Extent();
      // Keeps the anchor in the box even where the outline does not reach it.
      box.Include(p1_);
      return box;
    }
    case kTypePolyline:
      return geometry_.Extent();
    default:
      return {};
  }
}

double HostObject::Area() const {
  if (!IsRing()) return 0.0;
  return geometry_.Area();
}

double HostObject::Length() const {
  switch (type_) {
    case kTypeLine:
      return std::hypot(p2_.X() - p1_.X(), p2_.Y() - p1_.Y());
    case kTypeCircle:
      return 2.0 * std::numbers::pi * radius_;
    case kTypePolyline:
      // Only the first outer ring is measured; holes and further outer rings add nothing.
      return geometry_.OuterRings().empty() ? 0.0 : geometry_.OuterRings().front().Length();
    default:
      return 0.0;
  }
}

bool HostObject::ContainsPoint(const HostCoord& p) const {
  if (type_ == kTypePolyline) return IsRing() && geometry_.ContainsPoint(p);
  if (type_ == kTypeCircle) return std::hypot(p.X() - p1_.X(), p.Y() - p1_.Y()) <= radius_ + HostCoord::kSameTolerance;
  return false;
}

void HostObject::RotateBy(double angle, const HostCoord& centre) {
  p1_ = Rotate(centre, p1_, angle);
  p2_ = Rotate(centre, p2_, angle);
  ForEachRing(geometry_, [&](HostPolyline& ring) {
    for (HostCoord& v : ring.MutableVertices()) v = Rotate(centre, v, angle);
  });
  // Texts and symbols share angle_. The sum is not brought back into one full turn.
  if (type_ == kTypeText || type_ == kTypeSymbol) angle_ += angle;
}

void HostObject::Transform(const HostCoord& from, const HostCoord& to, double factor) {
  p1_ = Map(from, to, factor, p1_);
  p2_ = Map(from, to, factor, p2_);
  ForEachRing(geometry_, [&](HostPolyline& ring) {
    for (HostCoord& v : ring.MutableVertices()) v = Map(from, to, factor, v);
  });
  // Lengths that belong to the shape follow the factor; line width, line scale and the registered
  // area keep their values.
  height_ *= factor;
  radius_ *= factor;
  symbol_size_ *= factor;
}

}  // namespace kroki::host
