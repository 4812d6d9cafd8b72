#include "host/prepared_ring.h"

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "host/geos_ops.h"
#include "host/ring_predicates.h"

namespace kroki::host {
namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

// Coordinates up to this size square without overflow, so the distance
// of a point to an edge errs by a few units in the last place of the
// largest coordinate at most; edges with larger ones are asked one by one.
constexpr double kIndexedCoordinate = 1e150;

// How far, beyond the tolerance, a point near an edge may seem to lie off
// its box through rounding: 1e-14 of the largest coordinate is some 45
// units in the last place.
constexpr double kRoundingShare = 1e-14;

bool Finite(const HostCoord& p) { return std::isfinite(p.X()) && std::isfinite(p.Y()); }

double Magnitude(const HostCoord& p) { return std::max(std::fabs(p.X()), std::fabs(p.Y())); }

}  // namespace

// Edge k runs from vertex k to vertex k + 1 (the last one back to vertex
// 0). Two structures find the edges a point needs:
//  - near: an R-tree of the edges' boxes, for the boundary test;
//  - across: the edges whose Y range [low, high) holds a given Y, for the
//    crossing test, as a static interval tree (sorted by low, each middle
//    element the root of its half, with the largest high of its subtree).
// An edge with a coordinate that is not finite is never within the
// tolerance (its distance comes out infinite or not a number) and is left
// out of the first; one whose ends have the same Y never crosses and is
// left out of the second. The few edges with coordinates too large for the
// R-tree's margin, or with a Y that is not finite (whose crossing the
// arithmetic may still decide either way), are asked every time.
class PreparedRing::EdgeIndex {
 public:
  using Point = bg::model::point<double, 2, bg::cs::cartesian>;
  using Box = bg::model::box<Point>;
  using Value = std::pair<Box, std::uint32_t>;
  using Tree = bgi::rtree<Value, bgi::rstar<16>>;

  struct Span {
    double low;
    double high;
    std::uint32_t edge;
  };

  explicit EdgeIndex(const std::vector<HostCoord>& v) {
    const std::size_t n = v.size();
    std::vector<Value> boxes;
    boxes.reserve(n);
    spans_.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
      const HostCoord& a = v[k];
      const HostCoord& b = v[(k + 1) % n];
      const auto edge = static_cast<std::uint32_t>(k);
      if (Finite(a) && Finite(b)) {
        const double size = std::max(Magnitude(a), Magnitude(b));
        if (size <= kIndexedCoordinate) {
          largest_ = std::max(largest_, size);
          boxes.emplace_back(Box(Point(std::min(a.X(), b.X()), std::min(a.Y(), b.Y())),
                                 Point(std::max(a.X(), b.X()), std::max(a.Y(), b.Y()))),
                             edge);
        } else {
          huge_.push_back(edge);
        }
      } else {
        has_odd_ = true;
      }
      if (!std::isfinite(a.Y()) || !std::isfinite(b.Y())) {
        odd_across_.push_back(edge);
      } else if (a.Y() != b.Y()) {
        spans_.push_back({std::min(a.Y(), b.Y()), std::max(a.Y(), b.Y()), edge});
      }
    }
    near_ = Tree(boxes.begin(), boxes.end());  // packed: a balanced tree in one pass
    std::sort(spans_.begin(), spans_.end(), [](const Span& a, const Span& b) { return a.low < b.low; });
    highest_.resize(spans_.size());
    FillHighest(0, spans_.size());
  }

  // Calls visit(edge) for every edge that may lie within the tolerance of
  // p, until visit returns true; returns whether it did.
  template <typename Visit>
  bool AnyNear(const HostCoord& p, Visit&& visit) const {
    for (std::uint32_t edge : huge_) {
      if (visit(edge)) return true;
    }
    if (!Finite(p)) return false;  // no edge is within the tolerance of such a point
    const double margin = 2.0 * HostCoord::kSameTolerance + kRoundingShare * std::max(largest_, Magnitude(p));
    const Box window(Point(p.X() - margin, p.Y() - margin), Point(p.X() + margin, p.Y() + margin));
    for (auto it = near_.qbegin(bgi::intersects(window)); it != near_.qend(); ++it) {
      if (visit(it->second)) return true;
    }
    return false;
  }

  // Whether an edge's box meets box, or an edge's place is not known well
  // enough to say (huge or not finite coordinates).
  bool AnyInBox(const HostWorldType& box) const {
    if (!huge_.empty() || has_odd_) return true;
    const Box window(Point(box.LowerCorner().X(), box.LowerCorner().Y()),
                     Point(box.UpperCorner().X(), box.UpperCorner().Y()));
    return near_.qbegin(bgi::intersects(window)) != near_.qend();
  }

  // Calls visit(edge) for every edge that may cross the line at y: those
  // whose Y range [low, high) holds y (exactly one end above it), and the
  // odd ones.
  template <typename Visit>
  void Across(double y, Visit&& visit) const {
    for (std::uint32_t edge : odd_across_) visit(edge);
    Across(y, 0, spans_.size(), visit);
  }

 private:
  double FillHighest(std::size_t first, std::size_t last) {
    if (first >= last) return -std::numeric_limits<double>::infinity();
    const std::size_t middle = first + (last - first) / 2;
    highest_[middle] = std::max({spans_[middle].high, FillHighest(first, middle), FillHighest(middle + 1, last)});
    return highest_[middle];
  }

  template <typename Visit>
  void Across(double y, std::size_t first, std::size_t last, Visit& visit) const {
    while (first < last) {
      const std::size_t middle = first + (last - first) / 2;
      if (!(highest_[middle] > y)) return;  // nothing here reaches above y
      Across(y, first, middle, visit);
      if (!(spans_[middle].low <= y)) return;  // nor starts below it from here on
      if (y < spans_[middle].high) visit(spans_[middle].edge);
      first = middle + 1;
    }
  }

  Tree near_;
  bool has_odd_ = false;  // an edge with a coordinate that is not finite
  std::vector<std::uint32_t> huge_;
  double largest_ = 0.0;
  std::vector<Span> spans_;
  std::vector<std::uint32_t> odd_across_;
  std::vector<double> highest_;  // per span: the largest high of its subtree
};

PreparedRing::PreparedRing(const HostPolyline& ring) : ring_(ring), grown_extent_(ring.Extent()) {
  grown_extent_.Grow(HostCoord::kSameTolerance, HostCoord::kSameTolerance);
}

PreparedRing::~PreparedRing() = default;

bool PreparedRing::Indexed() const {
  if (index_) return true;
  if (ring_.VertexCount() < kIndexedFrom) return false;
  // The index costs about as much as a few hundred points asked of every
  // edge: the first few questions are asked so.
  if (direct_questions_ < kDirectQuestions) {
    ++direct_questions_;
    return false;
  }
  index_ = std::make_unique<EdgeIndex>(ring_.Vertices());
  return true;
}

bool PreparedRing::OnBoundary(const HostCoord& p) const {
  const std::vector<HostCoord>& v = ring_.Vertices();
  const std::size_t n = v.size();
  return index_->AnyNear(p, [&](std::uint32_t k) { return ring::NearSegment(p, v[k], v[(k + 1) % n]); });
}

bool PreparedRing::InsideByCrossings(const HostCoord& p) const {
  const std::vector<HostCoord>& v = ring_.Vertices();
  const std::size_t n = v.size();
  bool inside = false;
  // The crossing test takes each edge from its later vertex to its
  // earlier one; so does this, for the same rounding.
  index_->Across(p.Y(), [&](std::uint32_t k) {
    if (ring::CrossesRay(v[(k + 1) % n], v[k], p)) inside = !inside;
  });
  return inside;
}

bool PreparedRing::ContainsPoint(const HostCoord& p) const {
  if (!Indexed()) return ring_.ContainsPoint(p);
  return OnBoundary(p) || InsideByCrossings(p);
}

bool PreparedRing::BoundaryMeets(const HostWorldType& box) const {
  if (box.IsNull()) return false;
  if (Indexed()) return index_->AnyInBox(box);
  const std::vector<HostCoord>& v = ring_.Vertices();
  for (std::size_t k = 0; k < v.size(); ++k) {
    const HostWorldType edge(v[k], v[(k + 1) % v.size()]);
    if (!Finite(v[k]) || edge.Intersects(box)) return true;
  }
  return false;
}

bool PreparedRing::IsItself(const HostPolyline& other) const {
  if (!other.IsRing() || ring_.VertexCount() < kIndexedFrom || other.Vertices() != ring_.Vertices()) return false;
  return std::all_of(ring_.Vertices().begin(), ring_.Vertices().end(), Finite);
}

bool PreparedRing::Contains(const HostPolyline& other) const {
  // The ring itself (a parcel among the objects in its own box): each of
  // its vertices lies on its boundary when the coordinates are finite, so
  // only the area test remains, which RingCovers answers for the ring
  // itself without the geometry engine.
  if (IsItself(other)) {
    if (!covers_) covers_ = std::make_unique<geos_ops::RingCovers>(ring_);
    return covers_->Covers(other);
  }
  if (ring_.VertexCount() < kIndexedFrom) return ring_.Contains(other);
  // The steps of HostPolyline::Contains, each point asked of the index.
  if (other.VertexCount() == 0) return false;
  const HostWorldType theirs = other.Extent();
  if (!grown_extent_.ContainsPoint(theirs.LowerCorner()) || !grown_extent_.ContainsPoint(theirs.UpperCorner())) {
    return false;
  }
  for (const HostCoord& v : other.Vertices()) {
    if (!ContainsPoint(v)) return false;
  }
  if (other.VertexCount() == 1) return true;
  if (!covers_) covers_ = std::make_unique<geos_ops::RingCovers>(ring_);
  return covers_->Covers(other);
}

}  // namespace kroki::host
