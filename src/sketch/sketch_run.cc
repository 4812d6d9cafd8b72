#include "sketch/sketch_run.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/toolkit.h"
#include "db/database.h"
#include "db/names.h"
#include "db/profile.h"
#include "db/roles.h"
#include "host/host_app.h"
#include "sheets/outlines.h"
#include "sheets/renumber.h"
#include "sheets/sheet_layers.h"
#include "sheets/sheet_names.h"
#include "sketch/coordinate_table.h"
#include "sketch/edit_sketch.h"
#include "sketch/free_area.h"
#include "sketch/koor_rows.h"
#include "sketch/layer_list.h"
#include "sketch/neighbour_labels.h"
#include "sketch/parcel_backup.h"
#include "sketch/placement.h"
#include "sketch/relayer_texts.h"
#include "sketch/rotation.h"
#include "sketch/selection.h"
#include "sketch/sheet_collection.h"
#include "sketch/sheet_geometry.h"
#include "sketch/sheet_legend.h"
#include "sketch/sheet_overview.h"
#include "sketch/sketch_error.h"
#include "sketch/sketch_layers.h"
#include "sketch/sketch_names.h"
#include "sketch/sketch_notes.h"
#include "sketch/sketch_sheets.h"
#include "sketch/title_block.h"

namespace kroki::sketch {
namespace {

using host::HostApp;
using host::HostObject;

namespace text {
constexpr const char* kStart = "Başlangıç:";
constexpr const char* kEnd = "Bitiş:";
constexpr const char* kBlockFailed = " Ada Kroki oluşturulamadı...";
constexpr const char* kFitBlockStart = "_Kroki İşlem BAŞLADI_*****";
constexpr const char* kKeepBlockStart = "__Kroki İşlem BAŞLADI";
constexpr const char* kListBuilt = "__Küme liste oluşturuldu";
constexpr const char* kSheetsFailed = "Kroki Bilgilerini Alma esnasında hata oluştu..";
constexpr const char* kBadFileName = " Nolu kümenin adı dosya adı olamaz, kroki yazılmadı...";
constexpr const char* kTooFewVertices = " Nolu kümenin sınırı alan değil, kroki yazılmadı...";
constexpr const char* kNoOutline = " Nolu kümenin sınırı çizimde bulunamadı, kroki yazılmadı...";
constexpr const char* kOutOfRange = " Nolu kümenin sınırı hesaplanabilecek koordinatların dışında, kroki yazılmadı...";
constexpr const char* kProjectFile =
    " Nolu kümenin krokisi projenin kendi dosyasının yerine yazılamaz, kroki yazılmadı...";
constexpr const char* kSharedKey = " Nolu küme anahtarını birden çok küme taşıyor (";
constexpr const char* kSharedKeyEnd = "), hiçbirinin krokisi yazılmadı...";
constexpr const char* kStopped = "DURDURULDU: ";
constexpr const char* kStoppedEnd = " ve sonrası yazılmadı...";
}  // namespace text

// The command that closes the active drawing and brings back the one
// opened before it.
constexpr const char* kCloseDrawing = "CLOSE ACTIVEPROJECT";
// The working polygon the keep-coordinates mode leaves in the project
// drawing for every sheet: a closed polyline of this name and width.
constexpr const char* kBufferName = "buffer";
constexpr int kBufferKind = 3;
constexpr double kBufferWidth = 1.0;
// The host's highlight mode for the sheet being built.
constexpr int kHighlightSheet = 4;
// The sheet label of the title block holds at most this many characters
// of the sequence part of the giscode.
constexpr std::size_t kSheetLabelCharacters = 10;
// The largest coordinate the polygon work holds once multiplied by
// Koor_digit (Clipper's hiRange); beyond it Clipper throws, and beyond the
// 64-bit range the conversion to whole numbers is not even defined.
constexpr double kLargestScaledCoordinate = 4.6e18;

// A sketch opened from the template. Unless it was saved and closed, the
// destructor closes it unsaved, so that an error never leaves the sketch
// as the active drawing for the next block to select from.
class OpenSketch {
 public:
  OpenSketch(HostApp& host, const std::string& template_path) : host_(host) {
    host_.OpenTemplate(template_path, 1);
    open_ = true;
  }
  ~OpenSketch() {
    if (!open_) return;
    try {
      host_.RunCommand(kCloseDrawing);
    } catch (...) {  // nothing more can be done for a drawing that will not close
    }
  }
  OpenSketch(const OpenSketch&) = delete;
  OpenSketch& operator=(const OpenSketch&) = delete;

  void SaveAndClose(const std::string& path) {
    host_.DrawingExtent();
    host_.SaveDrawingAs(path);
    open_ = false;
    host_.RunCommand(kCloseDrawing);
  }

 private:
  HostApp& host_;
  bool open_ = false;
};

std::string SheetLabel(const std::string& giscode, const std::string& block, int sheet_count) {
  std::string sequence = giscode.size() > block.size() + 1 ? giscode.substr(block.size() + 1) : "";
  if (sequence.size() > kSheetLabelCharacters) sequence.resize(kSheetLabelCharacters);
  return sequence + "/" + std::to_string(sheet_count);
}

// Whether the sheet's neighbourhood (the outline grown by growth metres)
// lies within the coordinates the polygon work can hold at the scale.
bool WithinPolygonRange(const host::HostPolyline& outline, std::int64_t scale, double growth) {
  for (int i = 0; i < outline.VertexCount(); ++i) {
    for (const double value : {outline.Vertex(i).X(), outline.Vertex(i).Y()}) {
      const double farthest = (std::fabs(value) + std::fabs(growth)) * static_cast<double>(scale);
      if (!std::isfinite(farthest) || farthest >= kLargestScaledCoordinate) return false;
    }
  }
  return true;
}

// The error box of a key that several sheets of a block carry, with the
// names of those sheets.
std::string SharedKeyError(const DuplicateGiscode& duplicate) {
  std::string names;
  for (const std::string& name : duplicate.names) names += (names.empty() ? "" : ", ") + name;
  return duplicate.giscode + text::kSharedKey + names + text::kSharedKeyEnd;
}

std::string Pafta(db::Database& database, const std::string& giscode) {
  db::Statement statement =
      database.Prepare(std::string("SELECT pafta FROM ") + db::table::kParselKume + " WHERE giscode = ?1");
  statement.Bind(1, giscode);
  return statement.Step() ? statement.Text(0) : std::string();
}

// How far above the paper's lower edge the coordinate table's rows stop
// and continue in a further set of columns: a frame's margin.
constexpr double kTableBottomMargin = 12.0;

// Makes layer the current one when the sketch has it.
void SetCurrentLayerIfAny(HostApp& host, const std::string& name, int lowest = 0) {
  if (name.empty()) return;
  const int index = host.Layers().IndexOf(name);
  if (index >= lowest) host.SetCurrentLayer(index);
}

// Moves every object of the freshly opened template onto the sheet: the
// template's sketch centre goes to the sheet polygon's centroid at the
// keep-coordinates scale.
void MoveTemplateOntoSheet(app::Workspace& workspace, const SheetGeometry& sheet) {
  HostApp& host = workspace.Host();
  const db::Profile& profile = workspace.Profile();
  const host::HostCoord centre =
      host.NewCoord(profile.Double(db::firma::kMerkezY), profile.Double(db::firma::kMerkezX));
  const host::HostCoord centroid = sheet.sheet_polygon.Centroid();
  host.SetTransform(centre, centroid, kKeepCoordinatesScale);
  std::vector<std::pair<int, HostObject>> moved;
  {
    host::HostScan scan = host.BeginScan(std::nullopt, {}, {});
    HostObject object;
    while (scan.NextObject(object)) {
      host.TransformObject(centroid, object);
      moved.emplace_back(scan.CurrentIndex(), std::move(object));
    }
  }
  for (const auto& [index, object] : moved) host.ReplaceObject(index, object);
}

// One run: the state that lives from block to block (the rotation angle)
// and the values read once.
class SketchRun {
 public:
  SketchRun(app::Workspace& workspace, const SketchRunOptions& options)
      : workspace_(workspace),
        host_(workspace.Host()),
        ui_(workspace.Ui()),
        options_(options),
        started_(std::chrono::steady_clock::now()) {
    const db::Profile& profile = workspace.Profile();
    mode_ = profile.Flag(setting::kKoorOlcekKoru) ? SketchMode::kKeepCoordinates : SketchMode::kFit;
    template_path_ = options.template_path ? *options.template_path : profile.KrokiSablon();
    output_prefix_ = options.output_prefix ? *options.output_prefix : profile.KayitYeri();
    for (const std::string& file : {options.project_drawing, template_path_, workspace.Window().editDbName}) {
      if (!file.empty()) project_files_.push_back(file);
    }
  }

  SketchRunResult Run();

 private:
  void CheckTemplateAndFolder();
  void RefuseUnwritableKeys();
  std::set<std::string> RefuseSharedKeys(const std::vector<SketchSheet>& sheets);
  void BuildBlockSketches(const std::string& block);
  bool SheetIsBuildable(const HostObject& outline, const std::optional<std::string>& file);
  bool BuildSketch(const HostObject& outline, int outline_index, const std::string& block, int sheet_count,
                   BlockLayers& layers);
  // True once the user asked to stop; logs, once, what is left unwritten
  // from next on.
  bool Stopping(const std::string& next) {
    if (result_.stopped) return true;
    if (!ui_.StopRequested()) return false;
    result_.stopped = true;
    ui_.Log(text::kStopped + next + text::kStoppedEnd);
    return true;
  }
  void Report(const std::string& block, int done, int skipped, int total) {
    if (options_.progress) {
      options_.progress({block, done, skipped, total, std::chrono::steady_clock::now() - started_});
    }
  }

  app::Workspace& workspace_;
  HostApp& host_;
  app::UiPort& ui_;
  const SketchRunOptions& options_;
  std::chrono::steady_clock::time_point started_;
  SketchMode mode_ = SketchMode::kFit;
  std::string template_path_;
  std::string output_prefix_;
  // The files no sketch may replace: the project drawing, the template,
  // the project database.
  std::vector<std::string> project_files_;
  // The keys that cannot be a file name, logged once before the blocks.
  std::set<std::string> unwritable_keys_;
  double angle_ = 0.0;  // kept from sketch to sketch
  // The coordinate table's anchors in the sketch being built.
  TitleBlockAnchors anchors_;
  // Lines about mended title-block texts written so far in this run.
  std::set<std::string> title_block_log_;
  SketchRunResult result_;
};

void SketchRun::CheckTemplateAndFolder() {
  if (template_path_.empty()) throw SketchError("no sketch template is set (Kroki_Sablon)");
  std::error_code error;
  if (!std::filesystem::is_regular_file(template_path_, error)) {
    throw SketchError(template_path_ +
                      ": the sketch template does not exist (write the default one with: kroki "
                      "template new " +
                      template_path_ + ")");
  }
  try {
    OpenSketch probe(host_, template_path_);
  } catch (const std::exception& e) {
    throw SketchError(std::string("the sketch template cannot be opened: ") + e.what());
  }
  const std::string folder = OutputFolderOf(output_prefix_);
  if (!std::filesystem::is_directory(folder, error)) {
    throw SketchError(folder + ": the output folder of the sketches does not exist");
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    throw SketchError(folder + ": the sketches cannot be written into this folder (" + std::strerror(errno) + ")");
  }
}

SketchRunResult SketchRun::Run() {
  app::UiPort& ui = ui_;
  ui.ProcessEvents();
  CheckTemplateAndFolder();
  sheets::RebuildSheetTable(workspace_);
  for (const DuplicateGiscode& duplicate : FindDuplicateGiscodes(workspace_.Database())) {
    for (const std::string& line : DuplicateWarningLines(duplicate)) ui.Log(line);
  }
  RefuseUnwritableKeys();
  workspace_.ResolveRoles();
  ui.Log(std::string(text::kStart) + sheets::NowText());
  for (const std::string& block : workspace_.adalistbox().Checked()) {
    ui.ProcessEvents();
    if (Stopping(block + " adası")) break;
    try {
      if (workspace_.Window().cxClearBolme) sheets::RenumberSheets(workspace_, block);
      BuildBlockSketches(block);
    } catch (const std::exception& e) {
      ++result_.failed_blocks;
      ui.Error(block + text::kBlockFailed + e.what());
    }
  }
  ui.Log(std::string(text::kEnd) + sheets::NowText());
  return std::move(result_);
}

// Logs every key of the sheet table that cannot be a file name, whatever
// its block: a key such as "../101_1" has no block of the list, and would
// otherwise be left out without a word.
void SketchRun::RefuseUnwritableKeys() {
  for (const std::string& giscode : SheetKeys(workspace_.Database())) {
    if (SketchFileName(output_prefix_, giscode)) continue;
    ui_.Log(giscode + text::kBadFileName);
    unwritable_keys_.insert(giscode);
  }
}

// The keys that several sheets of the list carry: their sketches would
// replace one another in one file, so none of them is built, and each key
// is an error of the block that names its sheets.
std::set<std::string> SketchRun::RefuseSharedKeys(const std::vector<SketchSheet>& sheets) {
  std::set<std::string> shared;
  for (const DuplicateGiscode& duplicate : DuplicatesIn(sheets)) {
    ui_.Error(SharedKeyError(duplicate));
    shared.insert(duplicate.giscode);
  }
  return shared;
}

void SketchRun::BuildBlockSketches(const std::string& block) {
  db::Database& database = workspace_.Database();
  const bool fit = mode_ == SketchMode::kFit;
  ui_.Log(block + (fit ? text::kFitBlockStart : text::kKeepBlockStart));
  // Both modes take the sheets whose giscode's block part is the block:
  // a prefix of the giscode would give block 10 the sheets of 101 to 109.
  const int sheet_count = static_cast<int>(BlockSheets(database, block).size());
  const app::WindowState& window = workspace_.Window();
  const std::vector<SketchSheet> sheets = BlockSheets(database, block, SheetRange{window.MinKrk, window.MaxKrk});
  if (fit) ui_.Log(std::to_string(sheets.size()) + text::kListBuilt);

  const std::set<std::string> shared_keys = RefuseSharedKeys(sheets);
  int done = 0;
  int skipped = 0;
  try {
    BuildMissingBoundaryLines(workspace_, mode_);
    BlockLayers layers = BuildLayerList(workspace_, mode_);
    const int outline_layer = host_.Layers().IndexOf(sheets::kSheetLayer);
    for (const SketchSheet& sheet : sheets) {
      if (Stopping(sheet.giscode)) break;
      // Said already: before the blocks, or in the block's error box.
      if (unwritable_keys_.contains(sheet.giscode) || shared_keys.contains(sheet.giscode)) {
        ++skipped;
        continue;
      }
      bool found = false;
      if (outline_layer >= 0) {
        // Every outline of the sheet: the scan stays open while its sketch
        // is built and closed, and sees the project drawing again after.
        host::HostScan scan = host_.BeginScan(std::nullopt, {outline_layer}, {host::kTypePolyline});
        HostObject outline;
        while (scan.NextObject(outline)) {
          if (outline.GisKey() != sheet.giscode) continue;
          found = true;
          if (BuildSketch(outline, scan.CurrentIndex(), block, sheet_count, layers)) {
            ++done;
          } else {
            ++skipped;
          }
        }
      }
      if (!found) {
        ui_.Log(sheet.giscode + text::kNoOutline);
        ++skipped;
      }
    }
  } catch (const std::exception& e) {
    ui_.Error(std::string(text::kSheetsFailed) + e.what());
  }
  Report(block, done, skipped, static_cast<int>(sheets.size()));
}

// Whether the sheet's own data lets its sketch be built; logs the reason
// when not. Nothing of the sheet has been touched yet.
bool SketchRun::SheetIsBuildable(const HostObject& outline, const std::optional<std::string>& file) {
  const std::string& giscode = outline.GisKey();
  if (!file) {
    ui_.Log(giscode + text::kBadFileName);
    return false;
  }
  if (outline.Polyline().VertexCount() < 3) {
    ui_.Log(giscode + text::kTooFewVertices);
    return false;
  }
  const double growth = kSheetPolygonGrowth + workspace_.Profile().Double(db::firma::kTampon);
  if (!WithinPolygonRange(outline.Polyline(), app::Toolkit(workspace_).Scale(), growth)) {
    ui_.Log(giscode + text::kOutOfRange);
    return false;
  }
  // Compared as files, not as texts: "kroki/../101_1.ncz" or a link may
  // name the project drawing too.
  for (const std::string& project_file : project_files_) {
    std::error_code error;
    if (std::filesystem::equivalent(*file, project_file, error)) {
      ui_.Log(giscode + text::kProjectFile + " (" + *file + ")");
      return false;
    }
  }
  return true;
}

// Builds and saves the sketch of one outline; false, with the reason
// logged, when the sheet is skipped.
bool SketchRun::BuildSketch(const HostObject& outline, int outline_index, const std::string& block, int sheet_count,
                            BlockLayers& layers) {
  const bool fit = mode_ == SketchMode::kFit;
  const std::string giscode = outline.GisKey();
  const std::optional<std::string> file = SketchFileName(output_prefix_, giscode);
  if (!SheetIsBuildable(outline, file)) return false;
  db::Database& database = workspace_.Database();

  if (fit) {
    BackupSheetParcels(workspace_, outline);
    // The backup made "PARSELYDK" anew, under a new layer index: the list
    // must name that one, or the neighbouring parcels stay out of the
    // sketch. The block-number height found so far is kept.
    const double block_number_height = layers.block_number_height;
    layers = BuildLayerList(workspace_, mode_);
    layers.block_number_height = block_number_height;
  }
  host_.ZoomWindow(outline.Extent());
  const SheetGeometry sheet = MakeSheetGeometry(workspace_, outline, block);
  if (!fit) {
    host_.AddObject(host_.MakePolylineObject(kBufferName, kBufferKind, 0, 0, kBufferWidth, sheet.sheet_polygon));
  }
  host_.HighlightObject(outline_index, kHighlightSheet);
  const std::string pafta = Pafta(database, giscode);
  ClearKoorRows(database);

  const SheetOverview overview = CollectSheetOverview(workspace_, sheet, mode_);
  SheetCollection collection;
  AddBlockNumberText(workspace_, layers, sheet, collection);
  SelectSheetObjects(workspace_, layers, sheet, mode_, collection);

  Rotation rotation;
  if (fit) {
    rotation = DecideRotation(workspace_.Profile(), outline.Polyline(), angle_);
    angle_ = rotation.angle;
  }

  OpenSketch sketch(host_, template_path_);
  // A fitted sketch is in millimetres of the printed sheet, whatever the
  // template file says (templates of earlier versions say metres); one
  // that keeps the drawing's coordinates is in metres on the ground.
  host_.SetUnits(fit ? host::DrawingUnits::kMillimetres : host::DrawingUnits::kMetres);
  if (!fit) MoveTemplateOntoSheet(workspace_, sheet);
  const double template_scale = fit ? 1.0 : kKeepCoordinatesScale / 1000.0;
  anchors_ = FillTitleBlock(workspace_, pafta, block, SheetLabel(giscode, block, sheet_count),
                            TitleBlockOptions{template_scale, &title_block_log_});
  if (fit) {
    DrawSheetLegend(workspace_, overview, rotation, block, giscode);
  } else {
    DrawSheetLegendAtSheet(workspace_, overview, rotation, block, giscode, template_scale);
  }
  Placement placement;
  if (fit) placement = FitPlacement(workspace_.Profile(), sheet, rotation);
  // What the sheet puts on the sketch from here on stays in the free
  // drawing area of the template.
  const int first_content = NextDrawingIndex(host_);
  const std::optional<FreeArea> free_area = FreeDrawingArea(host_, first_content);
  PlaceSheetObjects(workspace_, collection, layers, sheet, placement, mode_);

  const double edit_angle = rotation.rotated ? rotation.angle : 0.0;
  const app::WindowState& window = workspace_.Window();
  SheetParcelList sheet_parcels;
  if (window.cbKrokiDuzenle) sheet_parcels = EditSketch(workspace_, block, edit_angle);
  if (free_area) KeepInFreeArea(workspace_, *free_area, first_content);
  SetCurrentLayerIfAny(host_, sheets::kWorkLayer);
  SetCurrentLayerIfAny(host_, workspace_.Roles().RoleBlockLayer);
  SetCurrentLayerIfAny(host_, kBuildingLinesLayer, 1);
  // The notes in both modes: without them the keep-coordinates sketch
  // would print its note placeholders.
  if (window.cbKrokiDuzenle) AddSketchNotes(workspace_, workspace_.Roles(), block, sheet_parcels, template_scale);
  const int first_label = NextDrawingIndex(host_);
  LabelNeighbourSheets(workspace_, outline, block, edit_angle, layers.block_number_height);
  if (free_area) KeepInFreeArea(workspace_, *free_area, first_label);
  RelayerSketchTexts(workspace_, mode_);
  const db::Profile& profile = workspace_.Profile();
  CoordinateTableOptions table;
  table.scale = template_scale;
  if (fit) table.lowest_x = profile.Double(db::firma::kSablonSolAltX) + kTableBottomMargin;
  if (profile.Flag(setting::kAdaRoleve)) {
    // The point layers as the sketch numbers them.
    db::RoleVariables sketch_roles;
    db::ResolveRoles(workspace_.Database(), workspace_.ProfileId(), host_, sketch_roles, [](const std::string&) {});
    table.first_row = AddSurveyPointNames(workspace_, sketch_roles, block, anchors_, table);
  }
  // Below the survey table when there is one, not over it.
  if (profile.Flag(setting::kKoordinatListe)) AddCoordinateTable(workspace_, anchors_, {}, table);
  sketch.SaveAndClose(*file);
  result_.files.push_back(*file);
  if (options_.saved) options_.saved(*file);
  return true;
}

}  // namespace

std::string OutputFolderOf(const std::string& output_prefix) {
  if (output_prefix.empty()) return ".";
  const char last = output_prefix.back();
  if (last == '/' || last == '\\') return output_prefix;
  const std::filesystem::path parent = std::filesystem::path(output_prefix).parent_path();
  return parent.empty() ? "." : parent.string();
}

std::optional<host::HostWorldType> SketchPaper(const db::Profile& profile) {
  if (profile.Flag(setting::kKoorOlcekKoru)) return std::nullopt;
  return host::HostWorldType(
      host::HostCoord(profile.Double(db::firma::kSablonSolAltX), profile.Double(db::firma::kSablonSolAltY)),
      host::HostCoord(profile.Double(db::firma::kSablonSagUstX), profile.Double(db::firma::kSablonSagUstY)));
}

std::string SketchBookFile(const std::string& output_prefix) {
  return (std::filesystem::path(OutputFolderOf(output_prefix)) / "KROKI_KITABI.pdf").string();
}

SketchRunResult btnKrokiClick(app::Workspace& workspace, const SketchRunOptions& options) {
  SketchRun run(workspace, options);
  return run.Run();
}

}  // namespace kroki::sketch
