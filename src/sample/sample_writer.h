// SampleWriter: draws the planned blocks, roads and map sheets of the
// synthetic project through the host contract and counts what it drew.
#pragma once

#include <cstdint>
#include <vector>

#include "host/coord.h"
#include "host/host_app.h"
#include "sample/block_plan.h"
#include "sample/generator.h"
#include "sample/random.h"
#include "sample/street_grid.h"

namespace kroki::sample {

// Places the project's local frame in the Turkish national grid: local
// (u, v) turned by `rotation` (radians, counter-clockwise) about the
// origin and moved to (origin_northing, origin_easting).
struct ProjectFrame {
  double origin_northing = 4'500'000.0;
  double origin_easting = 500'000.0;
  double rotation = 0.0;

  // A frame near northing 4,500,000, easting 500,000, turned a little, drawn
  // from the seed.
  static ProjectFrame ForSeed(std::uint64_t seed);
  host::HostCoord ToHost(double u, double v) const;
};

class SampleWriter {
 public:
  // Creates the project's layers in the active drawing of app.
  SampleWriter(host::HostApp& app, const ProjectFrame& frame);

  // Draws a block placed at box: its area and number, its parcels with
  // their texts, buildings, points, balustrades and details. Owners, land
  // uses and point names are drawn from random.
  void DrawBlock(int block_number, const LocalBox& box, const BlockPlan& plan, SplitMix64& random);
  // Draws the road areas, named after their streets.
  void DrawRoads(const std::vector<RoadPlan>& roads);
  // Draws the 1/1000 map sheets (500 m squares of the national grid) that
  // cover the local box.
  void DrawMapIndex(const LocalBox& extent);

  const SampleReport& Report() const { return report_; }

 private:
  struct LayerIndices {
    int block = 0;
    int parcel = 0;
    int parcel_no = 0;
    int block_no = 0;
    int building_registered = 0;
    int building_unregistered = 0;
    int building_ruined = 0;
    int point = 0;
    int owner = 0;
    int land_use = 0;
    int old_parcel_no = 0;
    int road = 0;
    int balustrade = 0;
    int detail = 0;
    int map_index = 0;
  };

  int Add(const host::HostObject& object);
  void AddText(const host::HostCoord& anchor, const std::string& text, double height, double angle,
               const std::string& justification, int layer);
  void DrawPoints(int block_number, const BlockPlan& plan, const std::vector<host::HostCoord>& corners,
                  SplitMix64& random);
  void DrawParcel(int block_number, const BlockPlan& plan, const ParcelPlan& parcel,
                  const std::vector<host::HostCoord>& corners, double u0, double v0, SplitMix64& random);
  int BuildingLayer(BuildingKind kind) const;

  host::HostApp& app_;
  ProjectFrame frame_;
  LayerIndices layers_;
  int os_points_ = 0;
  int polygon_points_ = 0;
  SampleReport report_;
};

}  // namespace kroki::sample
