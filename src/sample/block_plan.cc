#include "sample/block_plan.h"

#include <algorithm>
#include <cstddef>
#include <tuple>

namespace kroki::sample {
namespace {

// How far the inner end of a parcel's side line drifts along the street
// from its front corner; junctions of the two rows closer than
// kMergeDistance become one four-way corner; how far the back line
// wanders across the block from straight. Together they keep each side
// line steep enough that it meets the back line only at its own end.
constexpr double kJunctionDrift = 1.2;
constexpr double kMergeDistance = 1.5;
constexpr double kBackLineWander = 1.5;
// Room kept between a parcel's boundary and what is planned inside it.
constexpr double kMargin = 0.5;
// Mean street frontage of a block's parcels is drawn from this range.
constexpr double kMinMeanFrontage = 14.0;
constexpr double kMaxMeanFrontage = 20.0;

// Shares of parcels with each feature.
constexpr double kBuildingRate = 0.75;
constexpr double kSecondBuildingRate = 0.4;
constexpr double kEncroachingRate = 0.03;
constexpr double kCourtyardRate = 0.015;
constexpr double kEnclaveRate = 0.015;
constexpr double kDoubledVertexRate = 0.015;
constexpr double kBalustradeRate = 0.15;
constexpr double kBackFenceRate = 0.5;
constexpr double kFrontWallRate = 0.2;
constexpr double kLShapeRate = 0.2;

// The room of a parcel in street coordinates: s along the street (equal to
// u), t the depth from the street front. The box [s_left, s_right] x
// [0, depth] lies inside the parcel, kMargin clear of its sides and back.
struct ParcelRoom {
  double front_v = 0.0;
  double direction = 1.0;  // v = front_v + direction * t
  double s_left = 0.0;
  double s_right = 0.0;
  double depth = 0.0;
  double east_side_max = 0.0;  // largest u of the parcel's eastern side line

  LocalPoint At(double s, double t) const { return {s, front_v + direction * t}; }
  double Width() const { return s_right - s_left; }
};

// Front corners of a row of parcels along a street of the given length:
// 0, ..., width, with frontages around a mean drawn for the row.
std::vector<double> FrontEdges(double width, SplitMix64& random) {
  double mean = random.Uniform(kMinMeanFrontage, kMaxMeanFrontage);
  int count = std::max(1, static_cast<int>(width / mean));
  std::vector<double> weights(static_cast<std::size_t>(count));
  double total = 0.0;
  for (double& weight : weights) {
    weight = random.Uniform(0.8, 1.2);
    total += weight;
  }
  std::vector<double> edges{0.0};
  double sum = 0.0;
  for (int i = 0; i + 1 < count; ++i) {
    sum += weights[static_cast<std::size_t>(i)];
    edges.push_back(width * sum / total);
  }
  edges.push_back(width);
  return edges;
}

void Orient(std::vector<LocalPoint>& ring, bool counter_clockwise) {
  if ((DoubleSignedArea(ring) > 0.0) != counter_clockwise) std::reverse(ring.begin(), ring.end());
}

std::vector<LocalPoint> RoomBox(const ParcelRoom& room, double s0, double s1, double t0, double t1) {
  std::vector<LocalPoint> ring{room.At(s0, t0), room.At(s1, t0), room.At(s1, t1), room.At(s0, t1)};
  Orient(ring, true);
  return ring;
}

BuildingKind MainBuildingKind(SplitMix64& random) {
  double draw = random.Unit();
  if (draw < 0.6) return BuildingKind::kRegistered;
  if (draw < 0.88) return BuildingKind::kUnregistered;
  return BuildingKind::kRuined;
}

std::string Letter(std::size_t index) { return std::string(1, static_cast<char>('A' + index)); }

class BlockPlanner {
 public:
  BlockPlanner(double width, double height, ForcedCases& forced, SplitMix64& random)
      : random_(random), pending_(forced) {
    plan_.width = width;
    plan_.height = height;
  }

  BlockPlan Plan();

 private:
  int AddVertex(LocalPoint p) {
    plan_.vertices.push_back(p);
    return static_cast<int>(plan_.vertices.size()) - 1;
  }
  ParcelPlan& NewParcel(std::vector<int> ring);
  void PlanInterior(const ParcelRoom& room, ParcelPlan& parcel);
  // Plans the main building; returns the depth behind it where the back
  // band of the parcel begins.
  double PlanMainBuilding(const ParcelRoom& room, ParcelPlan& parcel);
  // Cuts a courtyard or an enclave out of the back band's eastern half;
  // true when it did.
  bool PlanHole(const ParcelRoom& room, double band_start, ParcelPlan& parcel);

  SplitMix64& random_;
  ForcedCases& pending_;  // forced cases not placed yet
  BlockPlan plan_;
  std::vector<ParcelPlan> enclaves_;
};

BlockPlan BlockPlanner::Plan() {
  const double width = plan_.width;
  const double height = plan_.height;
  const double back_v = height / 2.0 + random_.Uniform(-2.0, 2.0);
  const std::vector<double> north = FrontEdges(width, random_);
  const std::vector<double> south = FrontEdges(width, random_);
  const std::size_t north_count = north.size() - 1;
  const std::size_t south_count = south.size() - 1;

  // Inner ends of the side lines, sorted along the back line; ends of the
  // two rows that come close are merged into one corner.
  struct Junction {
    double u;
    int row;  // 0 north, 1 south
    std::size_t line;
  };
  std::vector<Junction> junctions;
  for (std::size_t i = 1; i < north_count; ++i)
    junctions.push_back({north[i] + random_.Uniform(-kJunctionDrift, kJunctionDrift), 0, i});
  for (std::size_t j = 1; j < south_count; ++j)
    junctions.push_back({south[j] + random_.Uniform(-kJunctionDrift, kJunctionDrift), 1, j});
  std::sort(junctions.begin(), junctions.end(), [](const Junction& a, const Junction& b) {
    return std::tie(a.u, a.row, a.line) < std::tie(b.u, b.row, b.line);
  });
  std::vector<double> back_u{0.0};
  std::vector<std::size_t> north_end(north_count + 1, 0);
  std::vector<std::size_t> south_end(south_count + 1, 0);
  for (std::size_t g = 0; g < junctions.size();) {
    std::size_t h = g + 1;
    double sum = junctions[g].u;
    while (h < junctions.size() && junctions[h].u - junctions[g].u < kMergeDistance) sum += junctions[h++].u;
    for (std::size_t q = g; q < h; ++q)
      (junctions[q].row == 0 ? north_end : south_end)[junctions[q].line] = back_u.size();
    back_u.push_back(sum / static_cast<double>(h - g));
    g = h;
  }
  north_end[north_count] = south_end[south_count] = back_u.size();
  back_u.push_back(width);

  std::vector<int> south_ids, north_ids, back_ids;
  for (double u : south) south_ids.push_back(AddVertex({u, 0.0}));
  for (double u : north) north_ids.push_back(AddVertex({u, height}));
  for (double u : back_u)
    back_ids.push_back(AddVertex({u, back_v + random_.Uniform(-kBackLineWander, kBackLineWander)}));

  plan_.boundary = south_ids;
  plan_.boundary.push_back(back_ids.back());
  plan_.boundary.insert(plan_.boundary.end(), north_ids.rbegin(), north_ids.rend());
  plan_.boundary.push_back(back_ids.front());
  plan_.number_anchor = {width / 2.0, back_v};

  // Northern row, west to east: front corner, down the side line, east
  // along the back line, up the next side line.
  for (std::size_t i = 0; i < north_count; ++i) {
    std::vector<int> ring{north_ids[i]};
    for (std::size_t b = north_end[i]; b <= north_end[i + 1]; ++b) ring.push_back(back_ids[b]);
    ring.push_back(north_ids[i + 1]);
    ParcelRoom room;
    room.front_v = height;
    room.direction = -1.0;
    room.s_left = std::max(north[i], back_u[north_end[i]]) + kMargin;
    room.s_right = std::min(north[i + 1], back_u[north_end[i + 1]]) - kMargin;
    room.east_side_max = std::max(north[i + 1], back_u[north_end[i + 1]]);
    room.depth = height - (back_v + kBackLineWander) - kMargin;
    PlanInterior(room, NewParcel(std::move(ring)));
  }
  // Southern row, east to west, so that the numbers run round the block.
  for (std::size_t j = south_count; j-- > 0;) {
    std::vector<int> ring{south_ids[j], south_ids[j + 1]};
    for (std::size_t b = south_end[j + 1] + 1; b-- > south_end[j];) ring.push_back(back_ids[b]);
    ParcelRoom room;
    room.front_v = 0.0;
    room.direction = 1.0;
    room.s_left = std::max(south[j], back_u[south_end[j]]) + kMargin;
    room.s_right = std::min(south[j + 1], back_u[south_end[j + 1]]) - kMargin;
    room.east_side_max = std::max(south[j + 1], back_u[south_end[j + 1]]);
    room.depth = (back_v - kBackLineWander) - kMargin;
    PlanInterior(room, NewParcel(std::move(ring)));
  }
  for (ParcelPlan& enclave : enclaves_) {
    enclave.number = static_cast<int>(plan_.parcels.size()) + 1;
    plan_.parcels.push_back(std::move(enclave));
  }
  return std::move(plan_);
}

ParcelPlan& BlockPlanner::NewParcel(std::vector<int> ring) {
  if (pending_.doubled_vertex || random_.Chance(kDoubledVertexRate)) {
    pending_.doubled_vertex = false;
    auto at = static_cast<std::ptrdiff_t>(random_.Int(0, static_cast<int>(ring.size()) - 1));
    ring.insert(ring.begin() + at, ring[static_cast<std::size_t>(at)]);
  }
  ParcelPlan& parcel = plan_.parcels.emplace_back();
  parcel.number = static_cast<int>(plan_.parcels.size());
  parcel.ring = std::move(ring);
  return parcel;
}

double BlockPlanner::PlanMainBuilding(const ParcelRoom& room, ParcelPlan& parcel) {
  constexpr double kMinBuildingRoom = 4.5;
  constexpr double kMinBuildingWidth = 3.0;
  bool built = room.Width() >= kMinBuildingRoom && (pending_.encroaching || random_.Chance(kBuildingRate));
  if (!built) return 2.0;

  // Side yards of at least kMargin, so that a building reaching kMargin
  // + 0.3 over its parcel's side still stays clear of the neighbour's.
  double spare = (room.Width() - kMinBuildingWidth) / 2.0;
  double west = random_.Uniform(kMargin, std::max(kMargin, std::min(3.0, spare)));
  double east = random_.Uniform(kMargin, std::max(kMargin, std::min(3.0, spare)));
  double s0 = room.s_left + west;
  double s1 = room.s_right - east;
  double t0 = random_.Uniform(1.0, 4.0);
  double t1 = t0 + random_.Uniform(8.0, std::min(14.0, 0.5 * room.depth));
  double band_start = t1 + 1.5;

  BuildingPlan building;
  building.kind = MainBuildingKind(random_);
  building.letter = Letter(parcel.buildings.size());
  if (pending_.encroaching || random_.Chance(kEncroachingRate)) {
    pending_.encroaching = false;
    building.encroaching = true;
    if (random_.Chance(0.5)) {
      t0 = -random_.Uniform(0.8, 1.5);  // over the front into the road
    } else {
      s1 = room.east_side_max + 0.8;  // over the side into the neighbour (or the road at a row's end)
    }
    building.ring = RoomBox(room, s0, s1, t0, t1);
  } else if (random_.Chance(kLShapeRate)) {
    double notch_s = (s1 - s0) * random_.Uniform(0.3, 0.5);
    double notch_t = (t1 - t0) * random_.Uniform(0.3, 0.5);
    building.ring = {room.At(s0, t0),           room.At(s1, t0),
                     room.At(s1, t1 - notch_t), room.At(s1 - notch_s, t1 - notch_t),
                     room.At(s1 - notch_s, t1), room.At(s0, t1)};
    Orient(building.ring, true);
  } else {
    building.ring = RoomBox(room, s0, s1, t0, t1);
  }
  parcel.buildings.push_back(std::move(building));
  return band_start;
}

bool BlockPlanner::PlanHole(const ParcelRoom& room, double band_start, ParcelPlan& parcel) {
  constexpr double kMinHole = 4.0;
  constexpr double kMaxHole = 6.0;
  constexpr double kCornerJitter = 0.4;
  bool courtyard = pending_.courtyard || random_.Chance(kCourtyardRate);
  bool enclave = !courtyard && (pending_.enclave || random_.Chance(kEnclaveRate));
  if (!courtyard && !enclave) return false;
  double s_mid = (room.s_left + room.s_right) / 2.0;
  double s_lo = s_mid + kMargin;
  double s_hi = room.s_right - 0.3;
  double t_lo = band_start + kMargin;
  double t_hi = room.depth - 0.3;
  if (s_hi - s_lo < kMinHole || t_hi - t_lo < kMinHole) return false;

  double hole_s = random_.Uniform(kMinHole, std::min(kMaxHole, s_hi - s_lo));
  double hole_t = random_.Uniform(kMinHole, std::min(kMaxHole, t_hi - t_lo));
  double s0 = s_lo + random_.Uniform(0.0, s_hi - s_lo - hole_s);
  double t0 = t_lo + random_.Uniform(0.0, t_hi - t_lo - hole_t);
  double s1 = s0 + hole_s;
  double t1 = t0 + hole_t;
  // Corners pulled inwards a little: an irregular quadrilateral.
  auto jitter = [&] { return random_.Uniform(0.0, kCornerJitter); };
  std::vector<LocalPoint> corners{room.At(s0 + jitter(), t0 + jitter()), room.At(s1 - jitter(), t0 + jitter()),
                                  room.At(s1 - jitter(), t1 - jitter()), room.At(s0 + jitter(), t1 - jitter())};
  Orient(corners, false);
  for (const LocalPoint& corner : corners) parcel.hole.push_back(AddVertex(corner));

  if (courtyard) {
    pending_.courtyard = false;
    parcel.courtyard = true;
  } else {
    pending_.enclave = false;
    ParcelPlan inner;
    inner.enclave = true;
    inner.ring.assign(parcel.hole.rbegin(), parcel.hole.rend());
    LocalPoint centre = room.At((s0 + s1) / 2.0, (t0 + t1) / 2.0);
    inner.number_anchor = centre;
    inner.owner_anchor = {centre.u, centre.v - 1.2};
    inner.land_use_anchor = {centre.u, centre.v + 1.2};
    inner.old_number_anchor = {centre.u - 1.0, centre.v - 0.6};
    enclaves_.push_back(std::move(inner));
  }
  return true;
}

void BlockPlanner::PlanInterior(const ParcelRoom& room, ParcelPlan& parcel) {
  double band_start = PlanMainBuilding(room, parcel);
  bool holed = PlanHole(room, band_start, parcel);

  // A shed at the back corner, where no hole is.
  if (!holed && random_.Chance(kSecondBuildingRate)) {
    double shed_s = random_.Uniform(3.0, 4.5);
    double shed_t = random_.Uniform(3.0, 4.5);
    if (room.Width() >= shed_s + 1.0 && room.depth - band_start >= shed_t + 3.0) {
      BuildingPlan shed;
      shed.kind = random_.Chance(0.6) ? BuildingKind::kUnregistered : BuildingKind::kRuined;
      shed.letter = Letter(parcel.buildings.size());
      shed.ring = RoomBox(room, room.s_right - shed_s, room.s_right, room.depth - shed_t, room.depth);
      parcel.buildings.push_back(std::move(shed));
    }
  }

  // Texts in the back band, in its western half when a hole takes the
  // eastern one; read from north to south: old number, parcel number,
  // owner, land use (t runs southwards in the northern row, northwards in
  // the southern one).
  double text_s = holed ? (room.s_left + (room.s_left + room.s_right) / 2.0) / 2.0 : (room.s_left + room.s_right) / 2.0;
  double band = room.depth - band_start;
  auto text_at = [&](double from_north) {
    double fraction = room.direction < 0.0 ? from_north : 1.1 - from_north;
    return room.At(text_s, band_start + fraction * band);
  };
  parcel.old_number_anchor = text_at(0.2);
  parcel.number_anchor = text_at(0.45);
  parcel.owner_anchor = text_at(0.7);
  parcel.land_use_anchor = text_at(0.9);

  if (random_.Chance(kBalustradeRate)) {
    for (double s = room.s_left + 0.5; s <= room.s_right - 0.5; s += 2.0) parcel.balustrade.push_back(room.At(s, 0.4));
  }
  if (random_.Chance(kBackFenceRate))
    parcel.details.push_back({room.At(room.s_left, room.depth), room.At(room.s_right, room.depth)});
  if (random_.Chance(kFrontWallRate)) parcel.details.push_back({room.At(room.s_left, 0.2), room.At(room.s_right, 0.2)});
}

}  // namespace

double DoubleSignedArea(const std::vector<LocalPoint>& ring) {
  double sum = 0.0;
  for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
    const LocalPoint& a = ring[i];
    const LocalPoint& b = ring[(i + 1) % n];
    sum += a.u * b.v - b.u * a.v;
  }
  return sum;
}

BlockPlan PlanBlock(double width, double height, ForcedCases& forced, SplitMix64& random) {
  return BlockPlanner(width, height, forced, random).Plan();
}

}  // namespace kroki::sample
