// The sketch run on a small divided project spoilt in one way per case:
// whatever the run meets, it logs what it skips, writes every other
// sketch, and reports only files it wrote; on this thread and on two
// workers alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/ui_port.h"
#include "app/workspace.h"
#include "cadhost/cad_host.h"
#include "cadhost/files.h"
#include "host/host_app.h"
#include "sheets/sheet_layers.h"
#include "sketch/default_template.h"
#include "sketch/sketch_run.h"
#include "sketch/template_layers.h"
#include "test_support.h"

namespace kroki::sketch {
namespace {

using host::HostApp;
using host::HostObject;
using kroki::testing::RunKroki;
using kroki::testing::ShellQuote;
using kroki::testing::TempDir;

// Deletes every object of the active drawing that keep says no to.
void DeleteObjectsIf(HostApp& host, const std::function<bool(const HostObject&)>& doomed) {
  std::vector<int> indices;
  {
    host::HostScan scan = host.BeginScan(std::nullopt, {}, {});
    HostObject object;
    while (scan.NextObject(object)) {
      if (doomed(object)) indices.push_back(scan.CurrentIndex());
    }
  }
  for (int index : indices) host.DeleteObject(index);
}

// Moves the first vertex of an outline this far north and east.
std::function<void(HostObject&)> MoveFirstVertex(double metres) {
  return [metres](HostObject& outline) {
    host::HostPolyline line = outline.Polyline();
    const host::HostCoord first = line.Vertex(0);
    line.SetVertex(0, host::HostCoord(first.X() + metres, first.Y() + metres));
    outline.SetPolyline(line);
  };
}

// Rewrites the sheet outline of giscode with change.
void ChangeOutline(HostApp& host, const std::string& giscode, const std::function<void(HostObject&)>& change) {
  const int layer = host.Layers().IndexOf(sheets::kSheetLayer);
  std::vector<std::pair<int, HostObject>> changed;
  {
    host::HostScan scan = host.BeginScan(std::nullopt, {layer}, {});
    HostObject object;
    while (scan.NextObject(object)) {
      if (object.GisKey() != giscode) continue;
      change(object);
      changed.emplace_back(scan.CurrentIndex(), object);
    }
  }
  ASSERT_FALSE(changed.empty()) << "no outline " << giscode;
  for (const auto& [index, object] : changed) host.ReplaceObject(index, object);
}

bool OnLayer(HostApp& host, const HostObject& object, const std::string& layer) {
  return object.LayerIndex() == host.Layers().IndexOf(layer);
}

struct BadInputCase {
  std::string name;
  // Spoils the project drawing before the run.
  std::function<void(HostApp&)> spoil_drawing;
  // Spoils the template drawing before it is saved.
  std::function<void(HostApp&)> spoil_template;
  // Sheets whose outline is still there that get no sketch.
  std::set<std::string> skipped;
  // A log line the run writes about what it skipped.
  std::string logged;
  // Texts that one error box of the run holds together; none: no box is
  // checked for.
  std::vector<std::string> error = {};
};

void PrintTo(const BadInputCase& c, std::ostream* os) { *os << c.name; }

class SketchRunBadInputTest : public ::testing::TestWithParam<std::tuple<BadInputCase, int>> {
 protected:
  // One divided sample project for every case, copied per case.
  static void SetUpTestSuite() {
    project_ = new TempDir();
    const std::string files =
        ShellQuote(project_->File("proje.ncz")) + " --db " + ShellQuote(project_->File("proje.kdb"));
    for (const std::string& arguments : {"sample --blocks 3 --seed 5 --db " + ShellQuote(project_->File("proje.kdb")) +
                                             " " + ShellQuote(project_->File("proje.ncz")),
                                         "read " + files, "divide " + files + " --all"}) {
      const auto result = RunKroki(arguments);
      ASSERT_EQ(result.exit_code, 0) << arguments << "\n" << result.output;
    }
  }
  static void TearDownTestSuite() {
    delete project_;
    project_ = nullptr;
  }

  // The giscodes of the sheet outlines of the active drawing.
  static std::set<std::string> Giscodes(HostApp& host) {
    std::set<std::string> keys;
    host::HostScan scan = host.BeginScan(std::nullopt, {host.Layers().IndexOf(sheets::kSheetLayer)}, {});
    HostObject object;
    while (scan.NextObject(object)) {
      if (!object.GisKey().empty()) keys.insert(object.GisKey());
    }
    return keys;
  }

  // A copy of the divided project in dir, its template (spoilt as asked)
  // and its empty sketch folder "kroki" beside it; returns the template.
  static std::string CopyProject(const TempDir& dir, const std::function<void(HostApp&)>& spoil_template = nullptr) {
    std::filesystem::copy_file(project_->File("proje.ncz"), dir.File("proje.ncz"));
    std::filesystem::copy_file(project_->File("proje.kdb"), dir.File("proje.kdb"));
    const std::string template_path = dir.File("kroki_sablon.ncz");
    cadhost::CadHost host;
    host.NewDocument();
    DrawDefaultTemplate(host);
    if (spoil_template) spoil_template(host);
    host.SaveDrawingAs(template_path);
    std::filesystem::create_directories(dir.File("kroki"));
    return template_path;
  }

  static TempDir* project_;
};

TempDir* SketchRunBadInputTest::project_ = nullptr;

TEST_P(SketchRunBadInputTest, LogsWhatItSkipsAndWritesEveryOtherSketch) {
  const BadInputCase& c = std::get<0>(GetParam());
  const int jobs = std::get<1>(GetParam());
  TempDir dir;
  const std::string drawing = dir.File("proje.ncz");
  const std::string database = dir.File("proje.kdb");
  const std::string template_path = CopyProject(dir, c.spoil_template);

  cadhost::CadHost host;
  host.OpenDrawing(drawing);
  if (c.spoil_drawing) c.spoil_drawing(host);
  const std::set<std::string> all = Giscodes(host);
  ASSERT_GE(all.size(), 4u);
  app::RecordingUiPort ui;
  app::Workspace workspace(host, ui, database, app::Secret());
  ASSERT_TRUE(workspace.Open());
  workspace.adalistbox().CheckAll(true);
  SketchRunOptions options;
  options.jobs = jobs;
  options.template_path = template_path;
  options.output_prefix = dir.File("kroki") + "/";
  std::vector<BlockProgress> progress;
  options.progress = [&progress](const BlockProgress& block) { progress.push_back(block); };
  const SketchRunResult result = btnKrokiClick(workspace, options);

  // Every file reported is a drawing on disk, and every sheet but the
  // skipped ones got one.
  std::set<std::string> written;
  for (const std::string& file : result.files) {
    EXPECT_NO_THROW(cadhost::ReadDrawing(file)) << file;
    written.insert(std::filesystem::path(file).stem().string());
  }
  std::set<std::string> expected;
  for (const std::string& giscode : all) {
    if (!c.skipped.contains(giscode)) expected.insert(giscode);
  }
  EXPECT_EQ(written, expected);
  EXPECT_EQ(result.files.size(), written.size()) << "a file reported twice";
  EXPECT_EQ(result.failed_blocks, 0);
  // Each block's progress counts the sketches it wrote; the sheets it
  // skipped make up the rest.
  for (const BlockProgress& block : progress) {
    const auto of_block = [&](const std::string& giscode) { return giscode.starts_with(block.block + "_"); };
    EXPECT_EQ(block.done, std::count_if(written.begin(), written.end(), of_block)) << block.block;
    EXPECT_EQ(block.done + block.skipped, block.total) << block.block;
  }
  if (!c.error.empty()) {
    const auto& boxes = ui.Errors();
    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const std::string& box) {
      return std::all_of(c.error.begin(), c.error.end(),
                         [&](const std::string& part) { return box.find(part) != std::string::npos; });
    })) << "no error box with all of its texts";
  }
  if (!c.logged.empty()) {
    const auto& lines = ui.LogLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const std::string& line) { return line.find(c.logged) != std::string::npos; }))
        << "no log line with \"" << c.logged << "\"";
  }
  // The project drawing is active again after the run.
  EXPECT_GE(host.Layers().IndexOf(sheets::kSheetLayer), 0);
}

// The user stops the run (the window's "Durdur") once it has begun: on
// one thread or on workers, it ends with what it wrote whole and reported,
// says where it stopped, and leaves the project drawing active.
class StoppingUi : public app::RecordingUiPort {
 public:
  explicit StoppingUi(int events) : events_(events) {}
  void ProcessEvents() override {
    RecordingUiPort::ProcessEvents();
    --events_;
  }
  bool StopRequested() override { return events_ < 0; }

 private:
  int events_;
};

class SketchRunStopTest : public SketchRunBadInputTest {};

TEST_P(SketchRunStopTest, StopsWithWhatItWroteWhole) {
  const int jobs = std::get<1>(GetParam());
  TempDir dir;
  const std::string drawing = dir.File("proje.ncz");
  const std::string database = dir.File("proje.kdb");
  const std::string template_path = CopyProject(dir);
  cadhost::CadHost host;
  host.OpenDrawing(drawing);
  const std::size_t sheets = Giscodes(host).size();
  StoppingUi ui(2);
  app::Workspace workspace(host, ui, database, app::Secret());
  ASSERT_TRUE(workspace.Open());
  workspace.adalistbox().CheckAll(true);
  SketchRunOptions options;
  options.jobs = jobs;
  options.template_path = template_path;
  options.output_prefix = dir.File("kroki") + "/";
  std::vector<std::string> saved;
  options.saved = [&saved](const std::string& file, const std::shared_ptr<const host::HostDrawing>&) {
    saved.push_back(file);
  };
  const SketchRunResult result = btnKrokiClick(workspace, options);

  EXPECT_TRUE(result.stopped);
  EXPECT_LT(result.files.size(), sheets);
  EXPECT_EQ(std::set<std::string>(saved.begin(), saved.end()),
            std::set<std::string>(result.files.begin(), result.files.end()));
  for (const std::string& file : result.files) EXPECT_NO_THROW(cadhost::ReadDrawing(file)) << file;
  std::size_t on_disk = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.File("kroki"))) on_disk += entry.is_regular_file();
  EXPECT_EQ(on_disk, result.files.size()) << "a sketch on disk that the run did not report";
  const auto& lines = ui.LogLines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.starts_with("DURDURULDU: ") && line.ends_with(" ve sonrası yazılmadı...");
  }));
  EXPECT_TRUE(lines.back().starts_with("Bitiş:")) << lines.back();
  EXPECT_EQ(host.ActiveDrawingPath(), drawing);
}

INSTANTIATE_TEST_SUITE_P(Jobs, SketchRunStopTest,
                         ::testing::Combine(::testing::Values(BadInputCase{"Sample", nullptr, nullptr, {}, ""}),
                                            ::testing::Values(1, 2)),
                         [](const ::testing::TestParamInfo<std::tuple<BadInputCase, int>>& info) {
                           return "Jobs" + std::to_string(std::get<1>(info.param));
                         });

INSTANTIATE_TEST_SUITE_P(
    Cases, SketchRunBadInputTest,
    ::testing::Combine(::testing::Values(
        BadInputCase{"OutlineOfTwoVertices",
                     [](HostApp& host) {
                       ChangeOutline(host, "101_1", [](HostObject& outline) {
                         host::HostPolyline line = outline.Polyline();
                         host::HostPolyline two({line.Vertex(0), line.Vertex(1)}, false);
                         outline.SetPolyline(two);
                       });
                     },
                     nullptr,
                     {"101_1"},
                     "101_1 Nolu kümenin sınırı alan değil, kroki yazılmadı..."},
        // Two sheets keyed 101_2 would go to one file: neither is written,
        // and the box names both.
        BadInputCase{"TwoSheetsWithOneKey",
                     [](HostApp& host) { ChangeOutline(host, "101_1", [](HostObject& o) { o.SetGisKey("101_2"); }); },
                     nullptr,
                     {"101_2"},
                     "",
                     {"101_2", "101/1", "101/3"}},
        BadInputCase{
            "KeyLeavingTheFolder",
            [](HostApp& host) { ChangeOutline(host, "101_1", [](HostObject& o) { o.SetGisKey("../101_1"); }); },
            nullptr,
            {"../101_1"},
            "../101_1 Nolu kümenin adı dosya adı olamaz, kroki yazılmadı..."},
        BadInputCase{"KeyLongerThanAFileName",
                     [](HostApp& host) {
                       ChangeOutline(host, "101_1",
                                     [](HostObject& o) { o.SetGisKey("101_1" + std::string(300, 'a')); });
                     },
                     nullptr,
                     {"101_1" + std::string(300, 'a')},
                     " Nolu kümenin adı dosya adı olamaz, kroki yazılmadı..."},
        BadInputCase{"KeyTooLongForTheSave",
                     [](HostApp& host) {
                       ChangeOutline(host, "101_1",
                                     [](HostObject& o) { o.SetGisKey("101_1" + std::string(240, 'a')); });
                     },
                     nullptr,
                     {"101_1" + std::string(240, 'a')},
                     " Nolu kümenin adı dosya adı olamaz, kroki yazılmadı..."},
        // Outlines of absurd extent cost their own sheet: one beyond what
        // the integer polygon work holds (6e18 at the sample's Koor_digit
        // of 100: a 64-bit whole number, but beyond Clipper's range), one
        // beyond 64-bit whole numbers, one not even a number.
        BadInputCase{"OutlineBeyondThePolygonRange",
                     [](HostApp& host) { ChangeOutline(host, "101_1", MoveFirstVertex(6e16)); },
                     nullptr,
                     {"101_1"},
                     "101_1 Nolu kümenin sınırı hesaplanabilecek koordinatların dışında, kroki yazılmadı..."},
        BadInputCase{"OutlineBeyondWholeNumbers",
                     [](HostApp& host) { ChangeOutline(host, "101_1", MoveFirstVertex(1e300)); },
                     nullptr,
                     {"101_1"},
                     "101_1 Nolu kümenin sınırı hesaplanabilecek koordinatların dışında, kroki yazılmadı..."},
        BadInputCase{"OutlineAtInfinity",
                     [](HostApp& host) {
                       ChangeOutline(host, "101_1", MoveFirstVertex(std::numeric_limits<double>::infinity()));
                     },
                     nullptr,
                     {"101_1"},
                     "101_1 Nolu kümenin sınırı hesaplanabilecek koordinatların dışında, kroki yazılmadı..."},
        BadInputCase{"OutlineWithoutGiscode",
                     [](HostApp& host) { ChangeOutline(host, "101_1", [](HostObject& o) { o.SetGisKey(""); }); },
                     nullptr,
                     {"101_1"},
                     ""},
        BadInputCase{"BlockWithoutSheets",
                     [](HostApp& host) {
                       DeleteObjectsIf(host, [&](const HostObject& o) {
                         return OnLayer(host, o, sheets::kSheetLayer) && o.GisKey().starts_with("102_");
                       });
                     },
                     nullptr,
                     {},
                     ""},
        BadInputCase{"ParcelNumberLayerMissing",
                     [](HostApp& host) { host.Layers().DeleteLayer(host.Layers().IndexOf("PARSELNO")); },
                     nullptr,
                     {},
                     ""},
        BadInputCase{"BuildingLayerMissing",
                     [](HostApp& host) { host.Layers().DeleteLayer(host.Layers().IndexOf("YAPI_TESCILLI")); },
                     nullptr,
                     {},
                     ""},
        BadInputCase{"PointLayerMissing",
                     [](HostApp& host) { host.Layers().DeleteLayer(host.Layers().IndexOf("NOKTA")); },
                     nullptr,
                     {},
                     ""},
        BadInputCase{"TemplateWithoutPlaceholders",
                     nullptr,
                     [](HostApp& host) {
                       DeleteObjectsIf(host, [](const HostObject& o) {
                         return o.TypeCode() == host::kTypeText && o.TextValue().starts_with("$");
                       });
                     },
                     {},
                     ""},
        BadInputCase{
            "TemplateWithoutCoordinateTableLayer",
            nullptr,
            [](HostApp& host) { host.Layers().DeleteLayer(host.Layers().IndexOf(template_layer::kCoordinateTable)); },
            {},
            "Koordinat listesi yazılmadı"},
        BadInputCase{"TemplateWithoutLegendFrame",
                     nullptr,
                     [](HostApp& host) { host.Layers().DeleteLayer(host.Layers().IndexOf(template_layer::kLegend)); },
                     {},
                     ""}),
                       ::testing::Values(1, 2)),
    [](const ::testing::TestParamInfo<std::tuple<BadInputCase, int>>& info) {
      return std::get<0>(info.param).name + "_Jobs" + std::to_string(std::get<1>(info.param));
    });

}  // namespace
}  // namespace kroki::sketch
