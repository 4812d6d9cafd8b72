// BlockPlan: the parcels, buildings and details of one block, planned in
// the block's own frame before anything is drawn.
#pragma once

#include <string>
#include <vector>

#include "sample/random.h"

namespace kroki::sample {

// A point of a block's frame: u along the block's southern and northern
// streets, v across them, metres from the block's south-west corner.
struct LocalPoint {
  double u = 0.0;
  double v = 0.0;
};

struct LocalSegment {
  LocalPoint a;
  LocalPoint b;
};

enum class BuildingKind { kRegistered, kUnregistered, kRuined };

struct BuildingPlan {
  BuildingKind kind = BuildingKind::kRegistered;
  std::string letter;            // "A", "B": the building's letter in its parcel
  std::vector<LocalPoint> ring;  // counter-clockwise
  bool encroaching = false;      // reaches into the neighbour parcel or the road
};

struct ParcelPlan {
  int number = 0;
  // Vertex ids into BlockPlan::vertices, counter-clockwise. Neighbours
  // share ids at common corners; a ring may hold one vertex twice in a row.
  std::vector<int> ring;
  // A hole (clockwise vertex ids), empty when the parcel has none. The
  // hole is a courtyard (left open) or holds an enclave parcel.
  std::vector<int> hole;
  bool courtyard = false;
  bool enclave = false;  // this parcel fills another parcel's hole
  std::vector<BuildingPlan> buildings;
  // Where the texts go; all inside the parcel, clear of its hole.
  LocalPoint number_anchor;
  LocalPoint owner_anchor;
  LocalPoint land_use_anchor;
  LocalPoint old_number_anchor;
  std::vector<LocalPoint> balustrade;  // symbol positions along the street front
  std::vector<LocalSegment> details;   // walls and fences inside the parcel
};

// One block: the box [0, width] x [0, height] of its frame, split by a
// wandering back line into a northern and a southern row of parcels that
// front on the streets. Parcels tile the block exactly.
struct BlockPlan {
  double width = 0.0;
  double height = 0.0;
  // Every corner of the block and its parcels, once.
  std::vector<LocalPoint> vertices;
  // The block's ring (counter-clockwise vertex ids), holding every parcel
  // corner that lies on it.
  std::vector<int> boundary;
  // Regular parcels first (northern row west to east, then southern row
  // east to west), enclaves last; numbered 1, 2, ... in this order.
  std::vector<ParcelPlan> parcels;
  LocalPoint number_anchor;
};

// Cases a block is made to hold at least once, so that even a small
// project shows each of them.
struct ForcedCases {
  bool courtyard = false;
  bool enclave = false;
  bool encroaching = false;
  bool doubled_vertex = false;
};

// Plans a block of the given size (width >= 80, height >= 56 metres keep
// every parcel roomy enough for its building and texts). The forced cases
// placed in this block are cleared in `forced`; the others carry over to
// the next block.
BlockPlan PlanBlock(double width, double height, ForcedCases& forced, SplitMix64& random);

// Twice the signed area of a ring (positive counter-clockwise in u, v).
double DoubleSignedArea(const std::vector<LocalPoint>& ring);

}  // namespace kroki::sample
