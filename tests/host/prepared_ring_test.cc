#include "host/prepared_ring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "host/geos_ops.h"

namespace kroki::host {
namespace {

constexpr double kX0 = 4500000.0;  // a northing and an easting of the grid
constexpr double kY0 = 500000.0;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A 20 m x 30 m parcel whose sides are cut into pieces of `piece` metres,
// every other vertex `dent` metres inside: a digitised curve.
std::vector<HostCoord> DentedRectangle(double piece, double dent) {
  const HostCoord corners[] = {{kX0, kY0}, {kX0 + 20, kY0}, {kX0 + 20, kY0 + 30}, {kX0, kY0 + 30}};
  const HostCoord centre(kX0 + 10, kY0 + 15);
  std::vector<HostCoord> ring;
  for (int side = 0; side < 4; ++side) {
    const HostCoord& a = corners[side];
    const HostCoord& b = corners[(side + 1) % 4];
    const int pieces = static_cast<int>(std::hypot(b.X() - a.X(), b.Y() - a.Y()) / piece);
    for (int k = 0; k < pieces; ++k) {
      double x = a.X() + (b.X() - a.X()) * k / pieces;
      double y = a.Y() + (b.Y() - a.Y()) * k / pieces;
      if (k % 2 == 1) {
        const double d = std::hypot(centre.X() - x, centre.Y() - y);
        x += (centre.X() - x) / d * dent;
        y += (centre.Y() - y) / d * dent;
      }
      ring.emplace_back(x, y);
    }
  }
  return ring;
}

// A comb: long teeth along X, so that a line along Y meets many edges.
std::vector<HostCoord> Comb(int teeth) {
  std::vector<HostCoord> ring{{kX0, kY0}};
  for (int t = 0; t < teeth; ++t) {
    ring.emplace_back(kX0 + 50, kY0 + 2 * t);
    ring.emplace_back(kX0 + 50, kY0 + 2 * t + 1);
    ring.emplace_back(kX0 + 1, kY0 + 2 * t + 1);
    ring.emplace_back(kX0 + 1, kY0 + 2 * t + 2);
  }
  ring.emplace_back(kX0, kY0 + 2 * teeth);
  return ring;
}

// Points that put the predicates to the test around a ring: its vertices,
// points on and next to its edges (within and beyond the tolerance), on
// the lines through its vertices, scattered over its box, and points that
// are not finite.
std::vector<HostCoord> Probes(const std::vector<HostCoord>& ring) {
  std::vector<HostCoord> probes;
  const std::size_t n = ring.size();
  for (std::size_t k = 0; k < n; ++k) {
    const HostCoord& a = ring[k];
    const HostCoord& b = ring[(k + 1) % n];
    probes.push_back(a);
    const double dx = b.X() - a.X();
    const double dy = b.Y() - a.Y();
    const double length = std::hypot(dx, dy);
    for (double t : {0.5, 1e-9}) {
      const HostCoord on(a.X() + dx * t, a.Y() + dy * t);
      probes.push_back(on);
      if (!(length > 0.0) || !std::isfinite(length)) continue;
      for (double off : {-1.5e-6, -0.99e-6, 0.99e-6, 1.5e-6, 1e-3}) {
        probes.emplace_back(on.X() - dy / length * off, on.Y() + dx / length * off);
      }
    }
    probes.emplace_back(a.X() - 7.0, a.Y());  // on the line through the vertex
    probes.emplace_back(a.X() + 7.0, a.Y());
  }
  std::mt19937 random(7);
  std::uniform_real_distribution<double> along(-5.0, 60.0);
  for (int i = 0; i < 2000; ++i) probes.emplace_back(kX0 + along(random), kY0 + along(random));
  for (double odd : {kInf, -kInf, kNaN}) {
    probes.emplace_back(odd, kY0 + 5);
    probes.emplace_back(kX0 + 5, odd);
    probes.emplace_back(kX0 - 5, odd);
  }
  return probes;
}

struct RingCase {
  const char* name;
  std::vector<HostCoord> ring;
};

std::vector<RingCase> Rings() {
  std::vector<RingCase> rings;
  rings.push_back({"dented_rectangle", DentedRectangle(0.05, 0.001)});
  rings.push_back({"dented_rectangle_with_repeated_vertices", DentedRectangle(0.2, 0.01)});
  for (std::size_t k = 0; k < rings.back().ring.size(); k += 17) {
    rings.back().ring.insert(rings.back().ring.begin() + static_cast<std::ptrdiff_t>(k), rings.back().ring[k]);
  }
  rings.push_back({"comb", Comb(40)});
  // Vertices that are not finite or too large to square: the arithmetic
  // decides such edges in its own way, and the index must agree.
  std::vector<HostCoord> odd = Comb(20);
  odd[5] = HostCoord(kX0 + 3, kInf);
  odd[17] = HostCoord(kInf, kY0 + 9);
  odd[29] = HostCoord(kNaN, kY0 + 15);
  odd[41] = HostCoord(kX0 + 3, -kInf);
  odd[53] = HostCoord(kX0 + 1e200, kY0 + 27);
  rings.push_back({"odd_vertices", odd});
  return rings;
}

TEST(PreparedRing, AnswersEveryPointAsThePlainRingDoes) {
  for (const RingCase& c : Rings()) {
    SCOPED_TRACE(c.name);
    const HostPolyline ring(c.ring, true);
    ASSERT_GE(ring.VertexCount(), PreparedRing::kIndexedFrom);
    const PreparedRing prepared(ring);
    int inside = 0;
    int outside = 0;
    for (const HostCoord& p : Probes(c.ring)) {
      const bool expected = ring.ContainsPoint(p);
      ASSERT_EQ(prepared.ContainsPoint(p), expected) << "at X " << p.X() << ", Y " << p.Y();
      ++(expected ? inside : outside);
    }
    // The probes fall on both sides.
    EXPECT_GT(inside, 100);
    EXPECT_GT(outside, 100);
  }
}

TEST(PreparedRing, AnswersEveryPolylineAsThePlainRingDoes) {
  const std::vector<HostCoord> dented = DentedRectangle(0.05, 0.001);
  const HostPolyline ring(dented, true);
  const PreparedRing prepared(ring);
  const auto box = [](double x, double y, double size) {
    return HostPolyline(
        {{kX0 + x, kY0 + y}, {kX0 + x + size, kY0 + y}, {kX0 + x + size, kY0 + y + size}, {kX0 + x, kY0 + y + size}},
        true);
  };
  std::vector<HostCoord> along_a_side(dented.begin(), dented.begin() + 100);
  const struct {
    const char* name;
    HostPolyline other;
    bool contained;
  } cases[] = {
      {"itself", ring, true},
      {"itself_as_an_open_line", HostPolyline(dented, false), true},
      {"a_building_inside", box(5, 5, 4), true},
      {"a_building_across_the_side", box(18, 5, 4), false},
      {"a_building_outside", box(30, 5, 4), false},
      {"one_vertex_on_a_corner", HostPolyline({{kX0, kY0}}), true},
      {"a_line_along_the_dents", HostPolyline(along_a_side, false), true},
      {"a_line_beyond_the_dents", HostPolyline({{kX0 - 0.01, kY0 + 1}, {kX0 - 0.01, kY0 + 2}}, false), false},
      {"nothing", HostPolyline(), false},
  };
  const geos_ops::RingCovers covers(ring);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ring.Contains(c.other), c.contained);
    EXPECT_EQ(prepared.Contains(c.other), c.contained);
    // The prepared area and the shortcut for the ring itself answer as
    // the plain relation does.
    EXPECT_EQ(covers.Covers(c.other), geos_ops::Covers(ring, c.other));
  }
}

// A ring of n vertices along the given corners, each side cut evenly.
std::vector<HostCoord> Densified(const std::vector<HostCoord>& corners, int n) {
  std::vector<HostCoord> ring;
  const int per_side = n / static_cast<int>(corners.size());
  for (std::size_t side = 0; side < corners.size(); ++side) {
    const HostCoord& a = corners[side];
    const HostCoord& b = corners[(side + 1) % corners.size()];
    for (int k = 0; k < per_side; ++k) {
      ring.emplace_back(a.X() + (b.X() - a.X()) * k / per_side, a.Y() + (b.Y() - a.Y()) * k / per_side);
    }
  }
  return ring;
}

// A ring asked about itself is answered without the geometry engine's
// validity check; the answer is the plain one for rings that are not
// valid areas too: each vertex on the ring, and the area (repaired, where
// it must be) covering itself.
TEST(PreparedRing, ARingContainsItselfAsThePlainRelationSays) {
  const struct {
    const char* name;
    std::vector<HostCoord> ring;
  } cases[] = {
      {"valid", Densified({{0, 0}, {40, 0}, {40, 30}, {0, 30}}, 400)},
      {"bow_tie", Densified({{0, 0}, {40, 30}, {40, 0}, {0, 30}}, 400)},
      {"folded_onto_a_line", Densified({{0, 0}, {40, 0}, {20, 0}}, 300)},
      {"twice_round", Densified({{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}, {40, 0}, {40, 30}, {0, 30}}, 400)},
      {"one_point_repeated", std::vector<HostCoord>(100, HostCoord(5, 5))},
      {"two_points_repeated", Densified({{0, 0}, {10, 0}}, 100)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HostPolyline ring(c.ring, true);
    ASSERT_GE(ring.VertexCount(), PreparedRing::kIndexedFrom);
    bool on_ring = true;
    for (const HostCoord& v : c.ring) on_ring = on_ring && ring.ContainsPoint(v);
    const bool plain = on_ring && geos_ops::Covers(ring, ring);
    EXPECT_EQ(PreparedRing(ring).Contains(ring), plain);
    EXPECT_EQ(geos_ops::RingCovers(ring).Covers(ring), geos_ops::Covers(ring, ring));
  }
}

TEST(PreparedRing, TellsWhetherItsBoundaryComesWithinABox) {
  const HostPolyline big(DentedRectangle(0.05, 0.001), true);
  const HostPolyline small({{kX0, kY0}, {kX0 + 20, kY0}, {kX0 + 20, kY0 + 30}, {kX0, kY0 + 30}}, true);
  const auto box = [](double x, double y, double w, double h) {
    return HostWorldType(HostCoord(kX0 + x, kY0 + y), HostCoord(kX0 + x + w, kY0 + y + h));
  };
  const struct {
    const char* name;
    HostWorldType box;
    bool meets;
  } cases[] = {
      {"inside_away_from_the_sides", box(5, 5, 4, 4), false},
      {"outside", box(25, 5, 4, 4), false},
      {"across_a_side", box(18, 5, 4, 4), true},
      {"round_the_whole_ring", box(-1, -1, 22, 32), true},
      {"touching_a_side_from_outside", box(20, 5, 4, 4), true},
      {"nothing", HostWorldType(), false},
  };
  for (const HostPolyline* ring : {&big, &small}) {
    const PreparedRing prepared(*ring);
    // Asked directly first, then (for the ring of many vertices) from its
    // index, made after the first questions.
    for (const char* round : {" asked directly", " asked again"}) {
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (ring == &big ? " (many vertices)" : " (four vertices)") + round);
        EXPECT_EQ(prepared.BoundaryMeets(c.box), c.meets);
      }
      for (int i = 0; i < PreparedRing::kDirectQuestions; ++i) prepared.ContainsPoint(HostCoord(kX0 + 5, kY0 + 5));
    }
  }
}

TEST(PreparedRing, SmallRingsAreAskedDirectly) {
  const HostPolyline triangle({{0, 0}, {10, 0}, {0, 10}}, true);
  const PreparedRing prepared(triangle);
  for (const HostCoord& p : Probes(triangle.Vertices()))
    EXPECT_EQ(prepared.ContainsPoint(p), triangle.ContainsPoint(p));
  const HostPolyline two({{0, 0}, {10, 0}});
  const PreparedRing line(two);
  EXPECT_TRUE(line.ContainsPoint(HostCoord(5, 0)));
  EXPECT_FALSE(line.ContainsPoint(HostCoord(5, 1)));
}

}  // namespace
}  // namespace kroki::host
