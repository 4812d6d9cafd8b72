// The synthetic cadastral project: a deterministic drawing of blocks,
// parcels, buildings, boundary points and texts for the main job, the
// tests and the benchmarks.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "host/host_app.h"

namespace kroki::sample {

struct SampleOptions {
  // About how many parcels to draw (S 400, M 2,000, L 10,000); ignored when
  // blocks > 0.
  int parcels = 400;
  // Exact number of blocks to draw, 0 to size by parcels.
  int blocks = 0;
  std::uint64_t seed = 1;
};

// Options of the sizes "S", "M" and "L"; throws std::invalid_argument for
// any other text.
SampleOptions OptionsForSize(const std::string& size);

// What was drawn, and on which layers. roles maps a role word (block,
// parcel, building_registered, ...) to the layer name the generator used,
// so that the layer roles of a project can be set from it.
struct SampleReport {
  int blocks = 0;
  int parcels = 0;
  int buildings = 0;
  int points = 0;
  int texts = 0;
  int objects = 0;
  int roads = 0;
  int symbols = 0;  // balustrade symbols
  int lines = 0;    // walls and fences
  int map_sheets = 0;
  int encroaching_buildings = 0;  // buildings reaching over their parcel
  int courtyards = 0;             // parcels with an open hole
  int enclaves = 0;               // parcels lying in another parcel's hole
  std::map<std::string, std::string> roles;
  // A few lines for people: the counts and the role layers.
  std::string Describe() const;
};

// Draws the project into the active drawing of app (which should be empty)
// through the host contract. The same options always give the same drawing.
SampleReport GenerateSample(host::HostApp& app, const SampleOptions& options);

}  // namespace kroki::sample
