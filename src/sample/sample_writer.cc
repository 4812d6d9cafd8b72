/*
 * Turns plans in local metres into host objects in national coordinates and counts them as they
 * are added. The constructor creates the layers and keeps their indices, which the drawing methods
 * then use. DrawBlock converts the block's corners, draws its parcels and then its boundary
 * points, all from one random stream, so the order of these steps is part of the result. The
 * report and the counters of OS and polygon points run on across blocks, while block point numbers
 * start again in each.
 */
#include "sample/sample_writer.h"

#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "host/object.h"
#include "host/polyline.h"
#include "sample/layers.h"
#include "sample/names.h"

namespace kroki::sample {
namespace {

using host::HostCoord;
using host::HostObject;
using host::HostPolyline;

// Text heights in metres at 1/1000.
constexpr double kParcelNoHeight = 2.0;
constexpr double kBlockNoHeight = 3.0;
constexpr double kOwnerHeight = 1.0;
constexpr double kLandUseHeight = 1.0;
constexpr double kOldParcelNoHeight = 1.5;
constexpr int kBalustradeSymbol = 101;
constexpr double kBalustradeSize = 1.0;
// SheetName expects row and column indices of 500 m cells, so this value cannot change without
// changing the naming too.
constexpr double kSheetSize = 500.0;

// Shares of corners and parcels.
constexpr double kMissingPointRate = 0.03;
// DrawPoints adds this rate and its two neighbours into cumulative limits, so their sum must stay
// below 1 for corners to get block point names.
constexpr double kOsPointRate = 0.04;
constexpr double kPolygonPointRate = 0.04;
// Applies only to corners that get a block point name, about 89 % of them, so roughly 5 % of all
// corners carry the zero.
constexpr double kLeadingZeroRate = 0.06;
constexpr double kOldParcelNoRate = 0.6;
constexpr double kTextAlongStreetRate = 0.7;

// The ring holds indices into plan.vertices. The absolute value makes the result the same for
// clockwise and counter-clockwise rings.
double LocalArea(const BlockPlan& plan, const std::vector<int>& ring) {
  std::vector<LocalPoint> points;
  points.reserve(ring.size());
  for (int id : ring) points.push_back(plan.vertices[static_cast<std::size_t>(id)]);
  return std::fabs(DoubleSignedArea(points)) / 2.0;
}

// Takes converted corners by index instead of converting again, so corners must run parallel to
// plan.vertices. The first vertex is not repeated; the closed flag joins the ends.
HostPolyline Ring(const std::vector<int>& ids, const std::vector<HostCoord>& corners) {
  HostPolyline ring;
  ring.MutableVertices().reserve(ids.size());
  for (int id : ids) ring.AddVertex(corners[static_cast<std::size_t>(id)]);
  ring.SetClosed(true);
  return ring;
}

// The registered (title deed) area: the drawn area off by 0.2 % to 1.5 %
// either way, to the square centimetre.
double RegisteredArea(double area, SplitMix64& random) {
  // The lower limit keeps the two areas apart before rounding: 400 m² becomes 394 to 399.2 or
  // 400.8 to 406.
  double off = random.Uniform(0.002, 0.015) * (random.Chance(0.5) ? 1.0 : -1.0);
  return std::round(area * (1.0 + off) * 100.0) / 100.0;
}

}  // namespace

ProjectFrame ProjectFrame::ForSeed(std::uint64_t seed) {
  // Stream 1 lies between the grid's stream 0 and the block streams from 2 on, so the frame shares
  // no draws with either.
  SplitMix64 random = SplitMix64::Stream(seed, 1);
  ProjectFrame frame;
  frame.origin_northing = std::round(4'500'000.0 + random.Uniform(-3000.0, 3000.0));
  frame.origin_easting = std::round(500'000.0 + random.Uniform(-3000.0, 3000.0));
  // In radians, so at most about 14 degrees either way.
  frame.rotation = random.Uniform(-0.25, 0.25);
  return frame;
}

// Northing comes first in HostCoord, easting second. With a rotation of 0.25, the local point
// (100, 0) lands about 24.7 m north and 96.9 m east of the origin.
HostCoord ProjectFrame::ToHost(double u, double v) const {
  double c = std::cos(rotation);
  double s = std::sin(rotation);
  return HostCoord(origin_northing + u * s + v * c, origin_easting + u * c - v * s);
}

SampleWriter::SampleWriter(host::HostApp& app, const ProjectFrame& frame) : app_(app), frame_(frame) {
  // Indices are looked up by layer name, so they do not depend on the table's order. A layer
  // constant without a table entry makes at() throw std::out_of_range here, before anything is
  // drawn.
  std::map<std::string_view, int> by_name;
  for (const LayerDefinition& layer : kLayerDefinitions) {
    by_name[layer.name] = app_.Layers().AddLayer(std::string(layer.name), layer.colour);
    report_.roles[std::string(layer.role)] = std::string(layer.name);
  }
  layers_.block = by_name.at(kLayerBlock);
  layers_.parcel = by_name.at(kLayerParcel);
  layers_.parcel_no = by_name.at(kLayerParcelNo);
  layers_.block_no = by_name.at(kLayerBlockNo);
  layers_.building_registered = by_name.at(kLayerBuildingRegistered);
  layers_.building_unregistered = by_name.at(kLayerBuildingUnregistered);
  layers_.building_ruined = by_name.at(kLayerBuildingRuined);
  layers_.point = by_name.at(kLayerPoint);
  layers_.owner = by_name.at(kLayerOwner);
  layers_.land_use = by_name.at(kLayerLandUse);
  layers_.old_parcel_no = by_name.at(kLayerOldParcelNo);
  layers_.road = by_name.at(kLayerRoad);
  layers_.balustrade = by_name.at(kLayerBalustrade);
  layers_.detail = by_name.at(kLayerDetail);
  layers_.map_index = by_name.at(kLayerMapIndex);
}

// Objects added through here are counted in the report; code that reaches the host another way
// must raise the count itself.
int SampleWriter::Add(const HostObject& object) {
  ++report_.objects;
  return app_.AddObject(object);
}

void SampleWriter::AddText(const HostCoord& anchor, const std::string& text, double height, double angle,
                           const std::string& justification, int layer) {
  Add(app_.MakeTextObject(anchor, text, 0, 0, height, angle, justification, layer));
  ++report_.texts;
}

int SampleWriter::BuildingLayer(BuildingKind kind) const {
  switch (kind) {
    case BuildingKind::kRegistered:
      return layers_.building_registered;
    case BuildingKind::kUnregistered:
      return layers_.building_unregistered;
    case BuildingKind::kRuined:
      // Leaves the switch for the return below, which gives every path a value.
      break;
  }
  return layers_.building_ruined;
}

void SampleWriter::DrawBlock(int block_number, const LocalBox& box, const BlockPlan& plan, SplitMix64& random) {
  // Every corner is placed in the national grid once, so parcels and the
  // block meeting at a corner carry the very same coordinates.
  std::vector<HostCoord> corners;
  corners.reserve(plan.vertices.size());
  for (const LocalPoint& p : plan.vertices) corners.push_back(frame_.ToHost(box.u0 + p.u, box.v0 + p.v));

  std::string number = std::to_string(block_number);
  Add(app_.MakePolylineObject(number, 1, layers_.block, 0, 0.0, Ring(plan.boundary, corners)));
  AddText(frame_.ToHost(box.u0 + plan.number_anchor.u, box.v0 + plan.number_anchor.v), number, kBlockNoHeight, 0.0, "M",
          layers_.block_no);
  ++report_.blocks;

  // Parcels come before points because both draw from random; swapping them would change the texts
  // and point names of a given seed.
  for (const ParcelPlan& parcel : plan.parcels) DrawParcel(block_number, plan, parcel, corners, box.u0, box.v0, random);
  DrawPoints(block_number, plan, corners, random);
}

void SampleWriter::DrawParcel(int block_number, const BlockPlan& plan, const ParcelPlan& parcel,
                              const std::vector<HostCoord>& corners, double u0, double v0, SplitMix64& random) {
  // For points that are not shared corners, such as anchors and buildings: shifts them from the
  // block to the project frame, then into the national grid.
  auto at = [&](const LocalPoint& p) { return frame_.ToHost(u0 + p.u, v0 + p.v); };
  const double street_angle = frame_.rotation;
  std::string name = std::to_string(block_number) + "/" + std::to_string(parcel.number);

  // A hole does not belong to the parcel, so its area is taken off before the registered area is
  // derived.
  double area = LocalArea(plan, parcel.ring) - (parcel.hole.empty() ? 0.0 : LocalArea(plan, parcel.hole));
  HostObject area_object = app_.MakePolylineObject(name, 1, layers_.parcel, 0, 0.0, Ring(parcel.ring, corners));
  // Set ahead of the branch, so parcels with and without a hole both carry it.
  area_object.SetRegisteredArea(RegisteredArea(area, random));
  if (parcel.hole.empty()) {
    Add(area_object);
  } else {
    host::HostComplexPoly geometry({Ring(parcel.ring, corners)}, {Ring(parcel.hole, corners)});
    app_.MakeComplexObject(std::move(area_object), geometry);
    // This path bypasses Add, so the object is counted by hand.
    ++report_.objects;
  }
  ++report_.parcels;
  if (parcel.courtyard) ++report_.courtyards;
  if (parcel.enclave) ++report_.enclaves;

  bool registered = false;
  for (const BuildingPlan& building : parcel.buildings) {
    HostPolyline ring;
    for (const LocalPoint& p : building.ring) ring.AddVertex(at(p));
    ring.SetClosed(true);
    Add(app_.MakePolylineObject(name + "/" + building.letter, 1, BuildingLayer(building.kind), 0, 0.0, ring));
    ++report_.buildings;
    if (building.encroaching) ++report_.encroaching_buildings;
    // One registered building is enough to make the whole parcel's land use come from the
    // registered list.
    registered = registered || building.kind == BuildingKind::kRegistered;
  }

  AddText(at(parcel.number_anchor), std::to_string(parcel.number), kParcelNoHeight, 0.0, "M", layers_.parcel_no);
  // Drawn once and used for both owner and land use, so the two texts run parallel.
  double text_angle = random.Chance(kTextAlongStreetRate) ? street_angle : 0.0;
  AddText(at(parcel.owner_anchor), OwnerText(random), kOwnerHeight, text_angle, "M", layers_.owner);
  AddText(at(parcel.land_use_anchor), LandUse(!parcel.buildings.empty(), registered, random), kLandUseHeight,
          text_angle, "M", layers_.land_use);
  // The number itself is drawn only on a hit. Nothing keeps it unique, so parcels may repeat one.
  if (random.Chance(kOldParcelNoRate)) {
    AddText(at(parcel.old_number_anchor), "(" + std::to_string(random.Int(1, 650)) + ")", kOldParcelNoHeight, 0.0, "ML",
            layers_.old_parcel_no);
  }

  for (const LocalPoint& p : parcel.balustrade) {
    Add(app_.MakeSymbolObject(at(p), kBalustradeSymbol, 0, kBalustradeSize, street_angle, layers_.balustrade));
    ++report_.symbols;
  }
  for (const LocalSegment& segment : parcel.details) {
    Add(app_.MakeLineObject(at(segment.a), at(segment.b), layers_.detail, 0, 0.0));
    ++report_.lines;
  }
}

void SampleWriter::DrawPoints(int block_number, const BlockPlan& plan, const std::vector<HostCoord>& corners,
                              SplitMix64& random) {
  // Corners are numbered in the order the parcels reach them; a few are
  // left without a point, some carry OS or polygon point names.
  std::vector<bool> seen(plan.vertices.size(), false);
  int sequence = 0;
  auto visit = [&](int id) {
    auto slot = static_cast<std::size_t>(id);
    if (seen[slot]) return;
    // Marked before the draw, so a corner left without a point gets no second chance from a
    // neighbouring parcel.
    seen[slot] = true;
    // One draw picks the kind against limits of 0.03, 0.07 and 0.11: 0.02 leaves the corner bare,
    // 0.05 gives an OS point, 0.10 a polygon point and 0.5 a block point.
    double draw = random.Unit();
    std::string name;
    if (draw < kMissingPointRate) {
      return;
    } else if (draw < kMissingPointRate + kOsPointRate) {
      // A member counter, so OS names do not repeat from block to block.
      name = OsPointName(++os_points_);
    } else if (draw < kMissingPointRate + kOsPointRate + kPolygonPointRate) {
      name = PolygonPointName(++polygon_points_);
    } else {
      // The sequence rises only here, so a block's own numbers have no gaps.
      name = BlockPointName(block_number, ++sequence, random.Chance(kLeadingZeroRate));
    }
    Add(app_.MakePointObject(corners[slot], name, "", layers_.point));
    ++report_.points;
  };
  for (const ParcelPlan& parcel : plan.parcels) {
    for (int id : parcel.ring) visit(id);
    for (int id : parcel.hole) visit(id);
  }
}

void SampleWriter::DrawRoads(const std::vector<RoadPlan>& roads) {
  for (const RoadPlan& road : roads) {
    // All four corners are converted, since a turned box is no longer parallel to the grid axes.
    HostPolyline ring({frame_.ToHost(road.box.u0, road.box.v0), frame_.ToHost(road.box.u1, road.box.v0),
                       frame_.ToHost(road.box.u1, road.box.v1), frame_.ToHost(road.box.u0, road.box.v1)},
                      true);
    Add(app_.MakePolylineObject(road.name, 1, layers_.road, 0, 0.0, ring));
    ++report_.roads;
  }
}

void SampleWriter::DrawMapIndex(const LocalBox& extent) {
  host::HostWorldType box;
  // Two opposite corners would not bound the turned extent, so all four are included. The box is
  // wider than the extent, and a sheet near its corners may hold no drawing.
  for (double u : {extent.u0, extent.u1})
    for (double v : {extent.v0, extent.v1}) box.Include(frame_.ToHost(u, v));
  // X is the northing and gives rows. From 4,499,200 to 4,500,100 the rows run from 8998 to 9000,
  // three in all; the last one is included.
  auto first_row = static_cast<std::int64_t>(std::floor(box.LowerCorner().X() / kSheetSize));
  auto last_row = static_cast<std::int64_t>(std::floor(box.UpperCorner().X() / kSheetSize));
  auto first_column = static_cast<std::int64_t>(std::floor(box.LowerCorner().Y() / kSheetSize));
  auto last_column = static_cast<std::int64_t>(std::floor(box.UpperCorner().Y() / kSheetSize));
  for (std::int64_t row = first_row; row <= last_row; ++row) {
    for (std::int64_t column = first_column; column <= last_column; ++column) {
      double south = static_cast<double>(row) * kSheetSize;
      double west = static_cast<double>(column) * kSheetSize;
      HostPolyline ring({HostCoord(south, west), HostCoord(south, west + kSheetSize),
                         HostCoord(south + kSheetSize, west + kSheetSize), HostCoord(south + kSheetSize, west)},
                        true);
      Add(app_.MakePolylineObject(SheetName(row, column), 1, layers_.map_index, 0, 0.0, ring));
      ++report_.map_sheets;
    }
  }
}

}  // namespace kroki::sample
