#include "sample/generator.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "sample/block_plan.h"
#include "sample/random.h"
#include "sample/sample_writer.h"
#include "sample/street_grid.h"

namespace kroki::sample {
namespace {

constexpr int kFirstBlockNumber = 101;
// Parcels per block on average (blocks of 80-150 m by 56-84 m, frontages
// of 14-20 m); sizes the street grid before the blocks are drawn.
constexpr double kParcelsPerBlock = 12.5;
// Streams of the seed: the street grid, the frame, then one per block.
constexpr std::uint64_t kGridStream = 0;
constexpr std::uint64_t kFirstBlockStream = 2;

}  // namespace

SampleOptions OptionsForSize(const std::string& size) {
  SampleOptions options;
  if (size == "S" || size == "s") {
    options.parcels = 400;
  } else if (size == "M" || size == "m") {
    options.parcels = 2000;
  } else if (size == "L" || size == "l") {
    options.parcels = 10000;
  } else {
    throw std::invalid_argument("unknown sample size \"" + size + "\" (expected S, M or L)");
  }
  return options;
}

std::string SampleReport::Describe() const {
  std::ostringstream out;
  out << "blocks: " << blocks << '\n'
      << "parcels: " << parcels << " (" << courtyards << " with a courtyard, " << enclaves << " enclaves)\n"
      << "buildings: " << buildings << " (" << encroaching_buildings << " encroaching)\n"
      << "points: " << points << '\n'
      << "texts: " << texts << '\n'
      << "roads: " << roads << '\n'
      << "balustrade symbols: " << symbols << '\n'
      << "detail lines: " << lines << '\n'
      << "map sheets: " << map_sheets << '\n'
      << "objects: " << objects << '\n';
  for (const auto& [role, layer] : roles) out << "layer " << role << ": " << layer << '\n';
  return out.str();
}

SampleReport GenerateSample(host::HostApp& app, const SampleOptions& options) {
  if (options.blocks < 0)
    throw std::invalid_argument("block count must not be negative, got " + std::to_string(options.blocks));
  if (options.blocks == 0 && options.parcels < 1)
    throw std::invalid_argument("parcel count must be positive, got " + std::to_string(options.parcels));

  int estimated_blocks = options.blocks > 0
                             ? options.blocks
                             : std::max(1, static_cast<int>(std::ceil(options.parcels / kParcelsPerBlock)));
  int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(estimated_blocks)))));
  StreetGrid grid(columns, SplitMix64::Stream(options.seed, kGridStream));
  SampleWriter writer(app, ProjectFrame::ForSeed(options.seed));

  // The first blocks are made to hold a courtyard, an enclave, an
  // encroaching building and a doubled vertex, so that every sample shows
  // them.
  ForcedCases forced{true, true, true, true};
  auto more = [&](int drawn) {
    return options.blocks > 0 ? drawn < options.blocks : writer.Report().parcels < options.parcels;
  };
  for (int drawn = 0; more(drawn); ++drawn) {
    SplitMix64 random = SplitMix64::Stream(options.seed, kFirstBlockStream + static_cast<std::uint64_t>(drawn));
    LocalBox box = grid.NextBlock();
    BlockPlan plan = PlanBlock(box.Width(), box.Height(), forced, random);
    writer.DrawBlock(kFirstBlockNumber + drawn, box, plan, random);
  }
  writer.DrawRoads(grid.Roads());
  writer.DrawMapIndex(grid.Extent());
  return writer.Report();
}

}  // namespace kroki::sample
