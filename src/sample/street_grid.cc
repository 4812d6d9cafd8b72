/*
 * Lays out blocks row by row in the local frame, with u running east and v north from the corner
 * at (0, 0). The constructor fixes the columns, while NextBlock opens rows as they are needed.
 * Roads and Extent describe only the rows opened so far, so they belong after the last NextBlock.
 * There is one more east-west road width than there are rows, for the road above the top row.
 */
#include "sample/street_grid.h"

#include <stdexcept>

#include "sample/names.h"

namespace kroki::sample {
namespace {

// Every third east-west street and every fourth north-south street is an
// avenue (wider); the others are streets.
constexpr int kAvenueEveryRow = 3;
constexpr int kAvenueEveryColumn = 4;

// One draw either way, so the kind of road does not shift later draws.
double RoadWidth(bool avenue, SplitMix64& random) {
  return avenue ? random.Uniform(15.0, 20.0) : random.Uniform(10.0, 12.5);
}

// East-west roads take even name indices and north-south roads odd ones, so the two directions
// never share a name: k = 3 is avenue 2, c = 4 avenue 3.
std::string EastWestName(int k) {
  return k % kAvenueEveryRow == 0 ? AvenueName(2 * (k / kAvenueEveryRow)) : StreetName(2 * k);
}

std::string NorthSouthName(int c) {
  return c % kAvenueEveryColumn == 0 ? AvenueName(2 * (c / kAvenueEveryColumn) + 1) : StreetName(2 * c + 1);
}

}  // namespace

StreetGrid::StreetGrid(int columns, SplitMix64 random) : random_(random), columns_(columns) {
  if (columns < 1) throw std::invalid_argument("street grid needs at least one column, got " + std::to_string(columns));
  double u = 0.0;
  // One more road than columns, as roads close both sides. Block widths are not stored; they are
  // the gaps between roads.
  for (int c = 0; c <= columns_; ++c) {
    double road = RoadWidth(c % kAvenueEveryColumn == 0, random_);
    road_u0_.push_back(u);
    road_width_u_.push_back(road);
    u += road;
    if (c < columns_) u += random_.Uniform(80.0, 150.0);
  }
  road_width_v_.push_back(RoadWidth(true, random_));
}

void StreetGrid::StartRow() {
  int row = static_cast<int>(row_v0_.size());
  // The road below already has its width, from the constructor or the previous row. With a 16 m
  // road, a 60 m row and an 11 m road, rows start at 16 and 87.
  row_v0_.push_back(RoadBelowStart(row) + road_width_v_[static_cast<std::size_t>(row)]);
  row_height_.push_back(random_.Uniform(56.0, 84.0));
  row_blocks_.push_back(0);
  road_width_v_.push_back(RoadWidth((row + 1) % kAvenueEveryRow == 0, random_));
}

// Also valid for row equal to the row count, which gives the road above the top row.
double StreetGrid::RoadBelowStart(int row) const {
  if (row == 0) return 0.0;
  auto previous = static_cast<std::size_t>(row - 1);
  return row_v0_[previous] + row_height_[previous];
}

LocalBox StreetGrid::NextBlock() {
  if (row_blocks_.empty() || row_blocks_.back() == columns_) StartRow();
  auto row = row_v0_.size() - 1;
  // The old count is the column, and the increment marks it as used.
  auto column = static_cast<std::size_t>(row_blocks_.back()++);
  double u0 = road_u0_[column] + road_width_u_[column];
  return {u0, row_v0_[row], road_u0_[column + 1], row_v0_[row] + row_height_[row]};
}

std::vector<RoadPlan> StreetGrid::Roads() const {
  std::vector<RoadPlan> roads;
  int rows = static_cast<int>(row_v0_.size());
  double u_end = road_u0_.back() + road_width_u_.back();
  for (int k = 0; k <= rows; ++k) {
    double v0 = RoadBelowStart(k);
    roads.push_back({EastWestName(k), {0.0, v0, u_end, v0 + road_width_v_[static_cast<std::size_t>(k)]}});
  }
  for (int r = 0; r < rows; ++r) {
    auto row = static_cast<std::size_t>(r);
    // A row with 2 blocks gets 3 road pieces, even when the grid has more columns. Pieces span
    // only the row's height, leaving crossings to the east-west roads.
    for (int c = 0; c <= row_blocks_[row]; ++c) {
      auto column = static_cast<std::size_t>(c);
      roads.push_back({NorthSouthName(c),
                       {road_u0_[column], row_v0_[row], road_u0_[column] + road_width_u_[column],
                        row_v0_[row] + row_height_[row]}});
    }
  }
  return roads;
}

LocalBox StreetGrid::Extent() const {
  int rows = static_cast<int>(row_v0_.size());
  double v1 = RoadBelowStart(rows) + road_width_v_[static_cast<std::size_t>(rows)];
  return {0.0, 0.0, road_u0_.back() + road_width_u_.back(), v1};
}

}  // namespace kroki::sample
