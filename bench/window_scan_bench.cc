// Windowed scans and .ncz save and open on drawings of growing size.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "cadhost/cad_host.h"
#include "cadhost/files.h"

namespace {

using kroki::cadhost::CadHost;
using kroki::host::HostCoord;
using kroki::host::HostEnumSet;
using kroki::host::HostObject;
using kroki::host::HostPolyline;
using kroki::host::HostWorldType;

constexpr double kCell = 20.0;  // metres per parcel side
constexpr double kX0 = 4500000.0;
constexpr double kY0 = 500000.0;

// Square 20 m parcels with a named point at each lower-left corner: half
// the objects are areas, half points, at the same density for every count.
void FillGrid(CadHost& host, int objects) {
  host.NewDocument();
  const int parcel_layer = host.Layers().AddLayer("PARSEL", 3);
  const int point_layer = host.Layers().AddLayer("NOKTA", 1);
  // Each cell yields two objects, a parcel and a point, so an odd count loses one.
  const int cells = objects / 2;
  // Rounded up so that the square grid has room for every cell. 200000 objects make 100000 cells,
  // whose root is 316.2, so side is 317; the last rows in x then stay partly or wholly empty.
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cells))));
  for (int i = 0; i < cells; ++i) {
    const double x = kX0 + (i / side) * kCell;
    const double y = kY0 + (i % side) * kCell;
    HostPolyline ring(
        {HostCoord(x, y), HostCoord(x, y + kCell), HostCoord(x + kCell, y + kCell), HostCoord(x + kCell, y)}, true);
    host.AddObject(host.MakePolylineObject("1/" + std::to_string(i), 1, parcel_layer, 0, 0.0, ring));
    // Starting at 100000 keeps the point names six digits long for the sizes used here.
    host.AddObject(host.MakePointObject(HostCoord(x, y), std::to_string(100000 + i), "", point_layer));
  }
}

// The side FillGrid uses, worked out again for even counts: 20000 gives 100. The two formulas must
// stay in step, or the windows would miss part of the grid or leave it.
int Side(int objects) { return static_cast<int>(std::ceil(std::sqrt(objects / 2.0))); }

// A 50 m window moved over the drawing; every scan visits what it finds.
void BM_WindowScan(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  CadHost host;
  FillGrid(host, objects);
  const int side = Side(objects);
  // Less the window's own 50 m, so that its far corner stays within the square: a side of 100
  // leaves 2000 - 50 = 1950 for the low corner. The grid must be wider than 50 m.
  const double span = side * kCell - 50.0;
  std::size_t step = 0;
  std::size_t found = 0;
  host.BeginScan(HostWorldType(HostCoord(kX0, kY0), HostCoord(kX0 + 1, kY0 + 1)), {}, {});  // builds the index
  for (auto _ : state) {
    // Fractional parts of multiples of two irrational numbers spread the windows evenly without a
    // random generator, and every run visits the same sequence. Step 0 is the corner, step 1 is
    // (0.618, 0.414), step 2 is (0.236, 0.828).
    const double fx = std::fmod(step * 0.618033988749, 1.0);
    const double fy = std::fmod(step * 0.414213562373, 1.0);
    ++step;
    const HostCoord low(kX0 + fx * span, kY0 + fy * span);
    kroki::host::HostScan scan =
        host.BeginScan(HostWorldType(low, HostCoord(low.X() + 50.0, low.Y() + 50.0)), HostEnumSet{}, HostEnumSet{});
    HostObject holder;
    while (scan.NextObject(holder)) ++found;
  }
  benchmark::DoNotOptimize(found);
  // step counts the timed scans only; the one that built the index is in neither number.
  state.counters["hits_per_scan"] = static_cast<double>(found) / static_cast<double>(step);
}
BENCHMARK(BM_WindowScan)->Arg(20000)->Arg(200000);

std::string BenchFile(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("kroki-bench-") + name)).string();
}

void BM_NczSave(benchmark::State& state) {
  CadHost host;
  FillGrid(host, static_cast<int>(state.range(0)));
  const std::string path = BenchFile("save.ncz");
  for (auto _ : state) host.SaveDrawingAs(path);
  std::filesystem::remove(path);
}
BENCHMARK(BM_NczSave)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NczOpen(benchmark::State& state) {
  const std::string path = BenchFile("open.ncz");
  {
    // The inner block destroys the filled host before timing starts, leaving only the file.
    CadHost host;
    FillGrid(host, static_cast<int>(state.range(0)));
    host.SaveDrawingAs(path);
  }
  for (auto _ : state) {
    // Freed at the end of each iteration, so the time covers opening and destroying the drawing.
    std::unique_ptr<kroki::cadhost::Document> document = kroki::cadhost::ReadDrawing(path);
    benchmark::DoNotOptimize(document->ObjectCount());
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_NczOpen)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
