// StreetGrid: where the blocks of the synthetic project lie and the roads
// between them, in the project's local frame (metres; u along the east-west
// streets, v across them; the project's outer road corner at the origin).
#pragma once

#include <string>
#include <vector>

#include "sample/random.h"

namespace kroki::sample {

// An axis-parallel box of the local frame.
struct LocalBox {
  double u0 = 0.0;
  double v0 = 0.0;
  double u1 = 0.0;
  double v1 = 0.0;
  double Width() const { return u1 - u0; }
  double Height() const { return v1 - v0; }
};

// One road area: a strip between blocks, named after its street.
struct RoadPlan {
  std::string name;
  LocalBox box;
};

// Columns of equal-width blocks separated by north-south streets; rows are
// started as blocks are placed, south to north, so the last row may be
// partly filled. Every block is surrounded by roads, and the roads tile the
// space between the blocks exactly (they share their edges).
class StreetGrid {
 public:
  StreetGrid(int columns, SplitMix64 random);

  // The box of the next block: west to east along the current row, then
  // the next row north.
  LocalBox NextBlock();
  // Road areas around and between the blocks placed so far: one strip per
  // east-west street spanning the whole grid, and for each row the pieces
  // of the north-south streets between two east-west streets.
  std::vector<RoadPlan> Roads() const;
  // The box of the blocks and roads placed so far.
  LocalBox Extent() const;

 private:
  void StartRow();
  // South edge of the east-west road below row `row` (row == RowCount()
  // gives the road north of the last row).
  double RoadBelowStart(int row) const;

  SplitMix64 random_;
  int columns_;
  std::vector<double> road_u0_;       // west edge of north-south road c, c = 0..columns
  std::vector<double> road_width_u_;  // its width
  std::vector<double> row_v0_;        // south edge of each row's blocks
  std::vector<double> row_height_;
  std::vector<double> road_width_v_;  // width of the road below row r; one more for the north road
  std::vector<int> row_blocks_;       // blocks placed in each row
};

}  // namespace kroki::sample
