// Drawing the view: the L sample painted whole and through a 100 m window
// into an image of a window's size (1600 x 1000), offscreen.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <memory>
#include <string>

#include "cadhost/cad_host.h"
#include "cadhost/render/render.h"
#include "hostapp/view_geometry.h"
#include "hostapp/view_image.h"
#include "sample/generator.h"

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1000;

// Built on the first call and kept for the rest of the process, since generating the sample is far
// too much to repeat for every benchmark run. The callers fetch it before their timing loops, so
// whichever comes first pays for the generation outside its measured time. They share this one
// host and must leave its drawing unchanged, or later results would depend on the order of the
// benchmarks.
kroki::cadhost::CadHost& LargeSample() {
  static std::unique_ptr<kroki::cadhost::CadHost> host = [] {
    auto made = std::make_unique<kroki::cadhost::CadHost>();
    made->NewDocument();
    kroki::sample::GenerateSample(*made, kroki::sample::OptionsForSize("L"));
    return made;
  }();
  return *host;
}

void PaintWindow(benchmark::State& state, const kroki::hostapp::ViewGeometry& view) {
  const kroki::cadhost::Document& document = LargeSample().Active();
  kroki::hostapp::PaintViewImage(document, view);  // warm: index, font
  for (auto _ : state) {
    QImage image = kroki::hostapp::PaintViewImage(document, view);
    // Uses the pixels, so that the painting cannot be optimised away; constBits() never makes a
    // deep copy, which would add to the time.
    benchmark::DoNotOptimize(image.constBits());
  }
  // Counted after the loop, so the query is not timed. It relates the paint time to the number of
  // objects found in the visible area.
  state.counters["objects"] = static_cast<double>(document.Query(view.VisibleWorld()).size());
}

void BM_ViewFullExtent(benchmark::State& state) {
  const kroki::host::HostWorldType extent = LargeSample().Active().Extent();
  PaintWindow(state, kroki::hostapp::ViewGeometry::Fit(extent, kWidth, kHeight));
}
BENCHMARK(BM_ViewFullExtent)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_View100mWindow(benchmark::State& state) {
  const kroki::host::HostWorldType extent = LargeSample().Active().Extent();
  const kroki::host::HostCoord centre = extent.Centre();
  // 50 to each side of the centre makes the window 100 x 100.
  kroki::host::HostWorldType window(kroki::host::HostCoord(centre.X() - 50.0, centre.Y() - 50.0),
                                    kroki::host::HostCoord(centre.X() + 50.0, centre.Y() + 50.0));
  PaintWindow(state, kroki::hostapp::ViewGeometry::Fit(window, kWidth, kHeight, 0.0));
}
BENCHMARK(BM_View100mWindow)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The L sample rendered whole to a PNG file, as `kroki convert L.ncz L.png`
// does (goal: well under 10 s).
void BM_RenderLargeSampleToPng(benchmark::State& state) {
  const kroki::cadhost::Document& document = LargeSample().Active();
  const std::string path = "/tmp/kroki_view_bench_large.png";
  for (auto _ : state) kroki::cadhost::render::RenderDrawing(document, path);
  // Each iteration writes to the same path, so one remove is enough.
  std::remove(path.c_str());
}
BENCHMARK(BM_RenderLargeSampleToPng)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  // Has to run before the application object is made, because Qt picks its platform plugin there.
  // A platform named by the caller is kept; an empty value counts as unset.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Comes before Initialize: Qt takes its own arguments out of argc and argv, and the benchmark
  // library then parses what is left.
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
