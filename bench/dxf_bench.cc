// DXF export and import of a drawing of 100,000 objects (a quarter each
// points, lines, closed parcels and Turkish texts), written by our writer.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "cadhost/dxf.h"

namespace kroki::cadhost {
namespace {

constexpr int kObjects = 100000;

// Objects fill a grid 10 units apart, 300 to a column: the integer division i / 300 steps x and i
// % 300 steps y. For i = 301 this gives x = 4500010, y = 500010 and, as 301 % 4 is 1, a line. The
// largest shape is 8.5 wide, so neighbours do not touch.
std::unique_ptr<Document> MakeDrawing() {
  auto document = std::make_unique<Document>();
  const int layer = document->AddLayer("PARSEL", 3);
  for (int i = 0; i < kObjects; ++i) {
    const double x = 4500000.0 + (i / 300) * 10.0;
    const double y = 500000.0 + (i % 300) * 10.0;
    host::HostObject object;
    object.SetLayer(layer);
    switch (i % 4) {
      case 0:
        object.SetTypeCode(host::kTypePoint);
        object.SetPoint1(host::HostCoord(x, y, 12.5));
        object.SetName("P" + std::to_string(i));
        break;
      case 1:
        object.SetTypeCode(host::kTypeLine);
        object.SetPoint1(host::HostCoord(x, y));
        object.SetPoint2(host::HostCoord(x + 7.5, y + 3.25));
        break;
      case 2:
        object.SetTypeCode(host::kTypePolyline);
        object.SetPolyline(host::HostPolyline({host::HostCoord(x, y), host::HostCoord(x, y + 8.5),
                                               host::HostCoord(x + 8.5, y + 8.5), host::HostCoord(x + 8.5, y)},
                                              true));
        object.SetName(std::to_string(i) + "/1");
        // 8.5 x 8.5, the area of the ring above; change both together.
        object.SetRegisteredArea(72.25);
        break;
      default:
        object.SetTypeCode(host::kTypeText);
        object.SetPoint1(host::HostCoord(x + 4.0, y + 4.0));
        object.SetText("Ada " + std::to_string(i) + " ĞÜŞİÖÇ");
        object.SetTextHeight(1.5);
        object.SetJustification("MC");
        break;
    }
    document->Add(object);
  }
  return document;
}

std::string BenchFile() { return (std::filesystem::temp_directory_path() / "kroki_dxf_bench.dxf").string(); }

void BM_DxfExport(benchmark::State& state) {
  // Built before the loop, so that only the writing is timed.
  const auto document = MakeDrawing();
  for (auto _ : state) WriteDxf(*document, BenchFile());
  // Reads the file the last iteration left, so it has to come before the remove.
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(BenchFile()));
  std::filesystem::remove(BenchFile());
}
BENCHMARK(BM_DxfExport)->Unit(benchmark::kMillisecond);

void BM_DxfImport(benchmark::State& state) {
  // The input file is written once, untimed; the temporary drawing is gone before the loop starts.
  WriteDxf(*MakeDrawing(), BenchFile());
  for (auto _ : state) {
    // The result goes out of scope within the iteration, so destroying it is part of the measured
    // time.
    auto document = ReadDxf(BenchFile());
    benchmark::DoNotOptimize(document);
  }
  std::filesystem::remove(BenchFile());
}
BENCHMARK(BM_DxfImport)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kroki::cadhost
