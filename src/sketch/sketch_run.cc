#include "sketch/sketch_run.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/gathering_ui.h"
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

  // Returns the sketch as saved, when the host shares it.
  std::shared_ptr<const host::HostDrawing> SaveAndClose(const std::string& path) {
    host_.DrawingExtent();
    host_.SaveDrawingAs(path);
    std::shared_ptr<const host::HostDrawing> saved = host_.ShareActiveDrawing();
    open_ = false;
    host_.RunCommand(kCloseDrawing);
    return saved;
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

// Told of every sketch saved.
using SavedSketch = std::function<void(const std::string&, const std::shared_ptr<const host::HostDrawing>&)>;

// What every sketch of a run shares, read once before the blocks.
struct RunSettings {
  SketchMode mode = SketchMode::kFit;
  std::string template_path;
  std::string output_prefix;
  // The files no sketch may replace: the project drawing, the template,
  // the project database.
  std::vector<std::string> project_files;
  // The keys that cannot be a file name, logged once before the blocks.
  std::set<std::string> unwritable_keys;
};

// What a block's sketches did to the project when they were built on a
// copy of it, with the numbers the copy gave: the run repeats it on the
// project afterwards, in block order, with the same numbers.
struct ProjectChanges {
  host::DrawingNumbers start;  // the copy's next numbers when the block began
  host::DrawingNumbers end;    // and when it ended
  // The parcel backup made last (fit mode): its sheet's outline, and the
  // numbers the copy gave its layer and objects.
  struct Backup {
    HostObject outline;
    host::DrawingNumbers at;
  };
  std::optional<Backup> last_backup;
  // The working polygons of the keep-coordinates mode, each with its
  // drawing index in the copy.
  std::vector<std::pair<int, HostObject>> buffers;
  // Whether a sketch emptied KOOR, and the rows it held when the block
  // ended.
  bool koor_cleared = false;
  std::vector<std::vector<db::Value>> koor_rows;
};

// How many sketches a block wrote and left out of the sheets in its range.
struct BlockCounts {
  int done = 0;
  int skipped = 0;
  int total = 0;
};

// Why the sheet's own data does not let its sketch be built (the log
// line), or nothing when it does. Nothing of the sheet is touched.
std::optional<std::string> SheetFault(app::Workspace& workspace, const RunSettings& settings, const HostObject& outline,
                                      const std::optional<std::string>& file) {
  const std::string& giscode = outline.GisKey();
  if (!file) return giscode + text::kBadFileName;
  if (outline.Polyline().VertexCount() < 3) return giscode + text::kTooFewVertices;
  const double growth = kSheetPolygonGrowth + workspace.Profile().Double(db::firma::kTampon);
  if (!WithinPolygonRange(outline.Polyline(), app::Toolkit(workspace).Scale(), growth)) {
    return giscode + text::kOutOfRange;
  }
  // Compared as files, not as texts: "kroki/../101_1.ncz" or a link may
  // name the project drawing too.
  for (const std::string& project_file : settings.project_files) {
    std::error_code error;
    if (std::filesystem::equivalent(*file, project_file, error)) {
      return giscode + text::kProjectFile + " (" + *file + ")";
    }
  }
  return std::nullopt;
}

// The keys of a block's sheet list that several sheets carry.
std::set<std::string> SharedKeys(const std::vector<SketchSheet>& sheets) {
  std::set<std::string> shared;
  for (const DuplicateGiscode& duplicate : DuplicatesIn(sheets)) shared.insert(duplicate.giscode);
  return shared;
}

// Builds the sketches of blocks one after another on one workspace: the
// project's own, or a copy of it on a worker thread (then with the
// changes to the project noted).
class BlockBuilder {
 public:
  BlockBuilder(app::Workspace& workspace, const RunSettings& settings, SavedSketch saved,
               std::set<std::string>& title_block_log)
      : workspace_(workspace),
        host_(workspace.Host()),
        settings_(settings),
        saved_(std::move(saved)),
        title_block_log_(title_block_log) {}

  // The sketches of one block, each sheet's fault logged; an error of the
  // block's sheets ends the block with its error box.
  BlockCounts Build(const std::string& block);
  // True once the user asked to stop; logs, once, what is left unwritten
  // from next on.
  bool Stopping(const std::string& next) {
    if (stopped_) return true;
    if (!workspace_.Ui().StopRequested()) return false;
    stopped_ = true;
    workspace_.Ui().Log(text::kStopped + next + text::kStoppedEnd);
    return true;
  }
  bool Stopped() const { return stopped_; }
  void SetAngle(double angle) { angle_ = angle; }
  // Every sketch written since the last call, in the order written.
  std::vector<std::string> TakeFiles() { return std::exchange(files_, {}); }
  // Where the changes to the project are noted from now on (none: the
  // workspace is the project's).
  void NoteChangesIn(ProjectChanges* changes) { changes_ = changes; }

 private:
  bool BuildSketch(const HostObject& outline, int outline_index, const std::string& block, int sheet_count,
                   BlockLayers& layers);

  app::Workspace& workspace_;
  HostApp& host_;
  const RunSettings& settings_;
  SavedSketch saved_;
  // Lines about mended title-block texts written so far.
  std::set<std::string>& title_block_log_;
  ProjectChanges* changes_ = nullptr;
  bool stopped_ = false;
  double angle_ = 0.0;  // kept from sketch to sketch
  // The coordinate table's anchors in the sketch being built.
  TitleBlockAnchors anchors_;
  std::vector<std::string> files_;
};

BlockCounts BlockBuilder::Build(const std::string& block) {
  app::UiPort& ui = workspace_.Ui();
  db::Database& database = workspace_.Database();
  const bool fit = settings_.mode == SketchMode::kFit;
  ui.Log(block + (fit ? text::kFitBlockStart : text::kKeepBlockStart));
  // Both modes take the sheets whose giscode's block part is the block:
  // a prefix of the giscode would give block 10 the sheets of 101 to 109.
  const int sheet_count = static_cast<int>(BlockSheets(database, block).size());
  const app::WindowState& window = workspace_.Window();
  const std::vector<SketchSheet> sheets = BlockSheets(database, block, SheetRange{window.MinKrk, window.MaxKrk});
  if (fit) ui.Log(std::to_string(sheets.size()) + text::kListBuilt);

  // The keys that several sheets of the list carry: their sketches would
  // replace one another in one file, so none of them is built, and each
  // key is an error of the block that names its sheets.
  std::set<std::string> shared_keys;
  for (const DuplicateGiscode& duplicate : DuplicatesIn(sheets)) {
    ui.Error(SharedKeyError(duplicate));
    shared_keys.insert(duplicate.giscode);
  }
  BlockCounts counts;
  counts.total = static_cast<int>(sheets.size());
  try {
    BuildMissingBoundaryLines(workspace_, settings_.mode);
    BlockLayers layers = BuildLayerList(workspace_, settings_.mode);
    const int outline_layer = host_.Layers().IndexOf(sheets::kSheetLayer);
    for (const SketchSheet& sheet : sheets) {
      if (Stopping(sheet.giscode)) break;
      // Said already: before the blocks, or in the block's error box.
      if (settings_.unwritable_keys.contains(sheet.giscode) || shared_keys.contains(sheet.giscode)) {
        ++counts.skipped;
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
            ++counts.done;
          } else {
            ++counts.skipped;
          }
        }
      }
      if (!found) {
        ui.Log(sheet.giscode + text::kNoOutline);
        ++counts.skipped;
      }
    }
  } catch (const std::exception& e) {
    ui.Error(std::string(text::kSheetsFailed) + e.what());
  }
  return counts;
}

// Builds and saves the sketch of one outline; false, with the reason
// logged, when the sheet is skipped.
bool BlockBuilder::BuildSketch(const HostObject& outline, int outline_index, const std::string& block, int sheet_count,
                               BlockLayers& layers) {
  const SketchMode mode = settings_.mode;
  const bool fit = mode == SketchMode::kFit;
  const std::string giscode = outline.GisKey();
  const std::optional<std::string> file = SketchFileName(settings_.output_prefix, giscode);
  if (const std::optional<std::string> fault = SheetFault(workspace_, settings_, outline, file)) {
    workspace_.Ui().Log(*fault);
    return false;
  }
  db::Database& database = workspace_.Database();

  if (fit) {
    if (changes_) changes_->last_backup = ProjectChanges::Backup{outline, host_.NextNumbers()};
    BackupSheetParcels(workspace_, outline);
    // The backup made "PARSELYDK" anew, under a new layer index: the list
    // must name that one, or the neighbouring parcels stay out of the
    // sketch. The block-number height found so far is kept.
    const double block_number_height = layers.block_number_height;
    layers = BuildLayerList(workspace_, mode);
    layers.block_number_height = block_number_height;
  }
  host_.ZoomWindow(outline.Extent());
  const SheetGeometry sheet = MakeSheetGeometry(workspace_, outline, block);
  if (!fit) {
    const HostObject buffer =
        host_.MakePolylineObject(kBufferName, kBufferKind, 0, 0, kBufferWidth, sheet.sheet_polygon);
    const int index = host_.AddObject(buffer);
    if (changes_) changes_->buffers.emplace_back(index, buffer);
  }
  host_.HighlightObject(outline_index, kHighlightSheet);
  const std::string pafta = Pafta(database, giscode);
  ClearKoorRows(database);
  if (changes_) changes_->koor_cleared = true;

  const SheetOverview overview = CollectSheetOverview(workspace_, sheet, mode);
  SheetCollection collection;
  AddBlockNumberText(workspace_, layers, sheet, collection);
  SelectSheetObjects(workspace_, layers, sheet, mode, collection);

  Rotation rotation;
  if (fit) {
    rotation = DecideRotation(workspace_.Profile(), outline.Polyline(), angle_);
    angle_ = rotation.angle;
  }

  OpenSketch sketch(host_, settings_.template_path);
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
  PlaceSheetObjects(workspace_, collection, layers, sheet, placement, mode);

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
  RelayerSketchTexts(workspace_, mode);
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
  const std::shared_ptr<const host::HostDrawing> saved = sketch.SaveAndClose(*file);
  files_.push_back(*file);
  if (saved_) saved_(*file, saved);
  return true;
}

// The rotation angle after the sketches of a block, from the one before
// it, as building them would leave it: every sheet the block would build
// turns the angle on. (A sheet that fails while it is built, after its
// own data was found sound, is taken to have turned it too.)
double AngleAfterBlock(app::Workspace& workspace, const RunSettings& settings, const std::string& block, double angle) {
  if (settings.mode != SketchMode::kFit) return angle;
  HostApp& host = workspace.Host();
  const app::WindowState& window = workspace.Window();
  const std::vector<SketchSheet> sheets =
      BlockSheets(workspace.Database(), block, SheetRange{window.MinKrk, window.MaxKrk});
  const std::set<std::string> shared_keys = SharedKeys(sheets);
  const int outline_layer = host.Layers().IndexOf(sheets::kSheetLayer);
  if (outline_layer < 0) return angle;
  for (const SketchSheet& sheet : sheets) {
    if (settings.unwritable_keys.contains(sheet.giscode) || shared_keys.contains(sheet.giscode)) continue;
    host::HostScan scan = host.BeginScan(std::nullopt, {outline_layer}, {host::kTypePolyline});
    HostObject outline;
    while (scan.NextObject(outline)) {
      if (outline.GisKey() != sheet.giscode) continue;
      if (SheetFault(workspace, settings, outline, SketchFileName(settings.output_prefix, sheet.giscode))) continue;
      angle = DecideRotation(workspace.Profile(), outline.Polyline(), angle).angle;
    }
  }
  return angle;
}

// The rows of KOOR, every column, in row order.
std::vector<std::vector<db::Value>> KoorRows(db::Database& database) {
  db::Statement rows = database.Prepare(std::string("SELECT * FROM ") + db::table::kKoor + " ORDER BY rowid");
  std::vector<std::vector<db::Value>> result;
  while (rows.Step()) {
    std::vector<db::Value> row;
    for (int column = 0; column < rows.ColumnCount(); ++column) row.push_back(rows.Get(column));
    result.push_back(std::move(row));
  }
  return result;
}

void ReplaceKoorRows(db::Database& database, const std::vector<std::vector<db::Value>>& rows) {
  ClearKoorRows(database);
  if (rows.empty()) return;
  std::string values;
  for (std::size_t column = 0; column < rows.front().size(); ++column) {
    values += (column == 0 ? "?" : ", ?") + std::to_string(column + 1);
  }
  db::Statement insert = database.Prepare(std::string("INSERT INTO ") + db::table::kKoor + " VALUES (" + values + ")");
  for (const std::vector<db::Value>& row : rows) {
    for (std::size_t column = 0; column < row.size(); ++column) insert.Bind(static_cast<int>(column) + 1, row[column]);
    insert.Run();
  }
}

// One block of a run on workers: what the worker said and did, kept for
// the run to show and repeat in block order.
struct BlockJob {
  BlockJob(std::string name, const std::atomic<bool>* stop) : block(std::move(name)), ui(stop) {}

  std::string block;
  app::GatheringUi ui;
  // Not for the workers: its renumbering failed (failed is set), or the
  // user stopped the run before it was renumbered.
  bool skipped = false;
  bool failed = false;
  double angle = 0.0;  // the rotation angle its first sketch starts from
  // Set by the worker that took it.
  BlockCounts counts;
  bool counted = false;  // the block's sheets were gone through: counts hold
  std::chrono::steady_clock::time_point finished_at;
  std::set<std::string> title_block_lines;
  std::vector<std::string> files;
  // The sketches of files as saved, kept for SketchRunOptions::written.
  std::vector<std::shared_ptr<const host::HostDrawing>> sketches;
  ProjectChanges changes;
  // Set on the run's thread when the worker says it is done.
  bool finished = false;
};

// What the workers tell the run's thread: a sketch saved, a block done,
// a worker gone. In the order they said it.
class WorkerEvents {
 public:
  enum class Kind { kSaved, kBlockDone, kWorkerDone };
  struct Event {
    Kind kind = Kind::kSaved;
    std::string file;
    std::shared_ptr<const host::HostDrawing> sketch;
    std::size_t block = 0;
  };
  void Push(Event event) {
    {
      std::lock_guard lock(mutex_);
      events_.push_back(std::move(event));
    }
    ready_.notify_one();
  }
  // The events so far; waits up to longest for the first.
  std::deque<Event> Wait(std::chrono::milliseconds longest) {
    std::unique_lock lock(mutex_);
    ready_.wait_for(lock, longest, [this] { return !events_.empty(); });
    return std::exchange(events_, {});
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Event> events_;
};

// A worker: a copy of the project (drawing, database, session) on a
// thread of its own, building whole blocks taken in list order.
struct Worker {
  BlockJob* job = nullptr;  // the block it builds
  std::unique_ptr<HostApp> host;
  app::GatheringUi idle_ui;
  std::unique_ptr<app::Workspace> workspace;
  std::set<std::string> title_block_log;
  std::unique_ptr<BlockBuilder> builder;
  std::thread thread;
};

// How often the run's thread lets the window work while workers build.
constexpr std::chrono::milliseconds kEventWait{50};

// One run: the values read once, and the blocks' work on this thread or
// on workers.
class SketchRun {
 public:
  SketchRun(app::Workspace& workspace, const SketchRunOptions& options)
      : workspace_(workspace),
        host_(workspace.Host()),
        ui_(workspace.Ui()),
        options_(options),
        started_(std::chrono::steady_clock::now()) {
    const db::Profile& profile = workspace.Profile();
    settings_.mode = profile.Flag(setting::kKoorOlcekKoru) ? SketchMode::kKeepCoordinates : SketchMode::kFit;
    settings_.template_path = options.template_path ? *options.template_path : profile.KrokiSablon();
    settings_.output_prefix = options.output_prefix ? *options.output_prefix : profile.KayitYeri();
    for (const std::string& file : {options.project_drawing, settings_.template_path, workspace.Window().editDbName}) {
      if (!file.empty()) settings_.project_files.push_back(file);
    }
  }

  SketchRunResult Run();

 private:
  void CheckTemplateAndFolder();
  void RefuseUnwritableKeys();
  void RunHere(const std::vector<std::string>& blocks);
  void RunOnWorkers(const std::vector<std::string>& blocks, int worker_count);
  void PrepareJobs(const std::vector<std::string>& blocks);
  void Work(Worker& worker);
  void ShowBlock(BlockJob& job);
  void RepeatProjectChanges();
  void Report(const std::string& block, const BlockCounts& counts, std::chrono::steady_clock::time_point at) {
    if (options_.progress) options_.progress({block, counts.done, counts.skipped, counts.total, at - started_});
  }

  app::Workspace& workspace_;
  HostApp& host_;
  app::UiPort& ui_;
  const SketchRunOptions& options_;
  std::chrono::steady_clock::time_point started_;
  RunSettings settings_;
  // Lines about mended title-block texts written so far in this run.
  std::set<std::string> title_block_log_;
  SketchRunResult result_;

  // The run on workers.
  std::vector<std::unique_ptr<BlockJob>> jobs_;
  std::atomic<bool> stop_{false};
  std::mutex take_;
  std::size_t next_job_ = 0;  // the next block a worker may take; under take_
  WorkerEvents events_;
  bool stop_logged_ = false;
};

void SketchRun::CheckTemplateAndFolder() {
  const std::string& template_path = settings_.template_path;
  if (template_path.empty()) throw SketchError("no sketch template is set (Kroki_Sablon)");
  std::error_code error;
  if (!std::filesystem::is_regular_file(template_path, error)) {
    throw SketchError(template_path +
                      ": the sketch template does not exist (write the default one with: kroki "
                      "template new " +
                      template_path + ")");
  }
  try {
    OpenSketch probe(host_, template_path);
  } catch (const std::exception& e) {
    throw SketchError(std::string("the sketch template cannot be opened: ") + e.what());
  }
  const std::string folder = OutputFolderOf(settings_.output_prefix);
  if (!std::filesystem::is_directory(folder, error)) {
    throw SketchError(folder + ": the output folder of the sketches does not exist");
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    throw SketchError(folder + ": the sketches cannot be written into this folder (" + std::strerror(errno) + ")");
  }
}

// The number of workers for a run of this many blocks: as asked (0: one
// per core), at most one per block.
int WorkerCount(int asked, std::size_t blocks) {
  int workers = asked > 0 ? asked : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (static_cast<std::size_t>(workers) > blocks) workers = static_cast<int>(blocks);
  return workers;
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
  const std::vector<std::string> blocks = workspace_.adalistbox().Checked();
  const int workers = WorkerCount(options_.jobs, blocks.size());
  if (workers > 1) {
    RunOnWorkers(blocks, workers);
  } else {
    RunHere(blocks);
  }
  ui.Log(std::string(text::kEnd) + sheets::NowText());
  return std::move(result_);
}

// Logs every key of the sheet table that cannot be a file name, whatever
// its block: a key such as "../101_1" has no block of the list, and would
// otherwise be left out without a word.
void SketchRun::RefuseUnwritableKeys() {
  for (const std::string& giscode : SheetKeys(workspace_.Database())) {
    if (SketchFileName(settings_.output_prefix, giscode)) continue;
    ui_.Log(giscode + text::kBadFileName);
    settings_.unwritable_keys.insert(giscode);
  }
}

// The blocks one after another on this thread, on the project itself.
void SketchRun::RunHere(const std::vector<std::string>& blocks) {
  BlockBuilder builder(
      workspace_, settings_,
      [this](const std::string& file, const std::shared_ptr<const host::HostDrawing>& sketch) {
        if (options_.saved) options_.saved(file, sketch);
        if (options_.written) options_.written(file, sketch);
      },
      title_block_log_);
  for (const std::string& block : blocks) {
    ui_.ProcessEvents();
    if (builder.Stopping(block + " adası")) break;
    try {
      if (workspace_.Window().cxClearBolme) sheets::RenumberSheets(workspace_, block);
      const BlockCounts counts = builder.Build(block);
      Report(block, counts, std::chrono::steady_clock::now());
    } catch (const std::exception& e) {
      ++result_.failed_blocks;
      ui_.Error(block + text::kBlockFailed + e.what());
    }
  }
  result_.files = builder.TakeFiles();
  result_.stopped = builder.Stopped();
}

// The blocks' jobs before the workers start: renumbered when asked (which
// changes the sheets the copies must see, so every block is renumbered
// first, what it says kept for its turn), each with the rotation angle
// its first sketch starts from.
void SketchRun::PrepareJobs(const std::vector<std::string>& blocks) {
  for (const std::string& block : blocks) jobs_.push_back(std::make_unique<BlockJob>(block, &stop_));
  if (workspace_.Window().cxClearBolme) {
    for (const std::unique_ptr<BlockJob>& job : jobs_) {
      ui_.ProcessEvents();
      if (ui_.StopRequested()) stop_.store(true);
      if (stop_.load()) {
        job->skipped = true;
        continue;
      }
      app::UiPort& ui = workspace_.SwapUi(job->ui);
      try {
        sheets::RenumberSheets(workspace_, job->block);
      } catch (const std::exception& e) {
        job->skipped = true;
        job->failed = true;
        job->ui.Error(job->block + text::kBlockFailed + e.what());
      }
      workspace_.SwapUi(ui);
    }
  }
  double angle = 0.0;
  for (const std::unique_ptr<BlockJob>& job : jobs_) {
    job->angle = angle;
    if (!job->skipped) angle = AngleAfterBlock(workspace_, settings_, job->block, angle);
  }
}

// The blocks shared among workers, each worker on a copy of the project:
// the workers write the sketches as they go; what each block said is
// shown here and what it changed in the project is repeated here, in
// block order, so that the log, the project drawing and KOOR end as a run
// on this thread leaves them.
void SketchRun::RunOnWorkers(const std::vector<std::string>& blocks, int worker_count) {
  // What every block would find missing is made before the copies. Should
  // that fail, every block fails with it: the run on this thread shows
  // that block by block.
  try {
    BuildMissingBoundaryLines(workspace_, settings_.mode);
  } catch (const std::exception&) {
    RunHere(blocks);
    return;
  }
  // A host that cannot copy its drawing: the run stays on this thread.
  std::unique_ptr<HostApp> first_copy = host_.CopyForWorker();
  if (!first_copy) {
    RunHere(blocks);
    return;
  }
  PrepareJobs(blocks);
  // Renumbering changed the drawing: the workers see the sheets it made.
  if (workspace_.Window().cxClearBolme) first_copy = host_.CopyForWorker();
  std::vector<std::unique_ptr<Worker>> workers;
  for (int i = 0; i < worker_count; ++i) workers.push_back(std::make_unique<Worker>());
  for (const std::unique_ptr<Worker>& worker : workers) {
    worker->host = first_copy ? std::move(first_copy) : host_.CopyForWorker();
    std::unique_ptr<db::Database> database;
    if (worker == workers.front()) {
      database = workspace_.CopyDatabaseInMemory();
    } else {
      database = std::make_unique<db::Database>(":memory:", "", db::OpenMode::kCreate);
      db::CopyDatabase(workers.front()->workspace->Database(), *database);
    }
    worker->workspace =
        std::make_unique<app::Workspace>(*worker->host, worker->idle_ui, workspace_, std::move(database));
    Worker& w = *worker;
    worker->builder = std::make_unique<BlockBuilder>(
        *worker->workspace, settings_,
        [this, &w](const std::string& file, const std::shared_ptr<const host::HostDrawing>& sketch) {
          if (options_.written) w.job->sketches.push_back(sketch);
          events_.Push({WorkerEvents::Kind::kSaved, file, sketch, 0});
        },
        worker->title_block_log);
  }

  // Whatever happens here, no worker outlives the run.
  struct JoinWorkers {
    std::vector<std::unique_ptr<Worker>>& workers;
    std::atomic<bool>& stop;
    ~JoinWorkers() {
      stop.store(true);
      for (const std::unique_ptr<Worker>& worker : workers) {
        if (worker->thread.joinable()) worker->thread.join();
      }
    }
  } join{workers, stop_};
  for (const std::unique_ptr<Worker>& worker : workers) {
    Worker& w = *worker;
    w.thread = std::thread([this, &w] { Work(w); });
  }
  int running = worker_count;
  std::size_t shown = 0;
  while (shown < jobs_.size()) {
    for (WorkerEvents::Event& event : events_.Wait(kEventWait)) {
      switch (event.kind) {
        case WorkerEvents::Kind::kSaved:
          if (options_.saved) options_.saved(event.file, event.sketch);
          break;
        case WorkerEvents::Kind::kBlockDone:
          jobs_[event.block]->finished = true;
          break;
        case WorkerEvents::Kind::kWorkerDone:
          --running;
          break;
      }
    }
    // Blocks are taken in list order: once every worker is gone, a block
    // not finished was never taken, and neither was any after it.
    while (shown < jobs_.size() && (jobs_[shown]->finished || jobs_[shown]->skipped || running == 0)) {
      ShowBlock(*jobs_[shown]);
      ++shown;
    }
    ui_.ProcessEvents();
    if (ui_.StopRequested()) stop_.store(true);
  }
  stop_.store(true);
  for (const std::unique_ptr<Worker>& worker : workers) worker->thread.join();
  RepeatProjectChanges();
}

void SketchRun::Work(Worker& worker) {
  app::Workspace& workspace = *worker.workspace;
  BlockBuilder& builder = *worker.builder;
  while (true) {
    std::size_t taken = 0;
    {
      std::lock_guard lock(take_);
      while (next_job_ < jobs_.size() && jobs_[next_job_]->skipped) ++next_job_;
      if (next_job_ >= jobs_.size() || stop_.load()) break;
      taken = next_job_++;
    }
    BlockJob& job = *jobs_[taken];
    worker.job = &job;
    workspace.SwapUi(job.ui);
    builder.SetAngle(job.angle);
    builder.NoteChangesIn(&job.changes);
    worker.title_block_log.clear();
    try {
      job.changes.start = worker.host->NextNumbers();
      job.counts = builder.Build(job.block);
      job.counted = true;
    } catch (const std::exception& e) {
      job.failed = true;
      job.ui.Error(job.block + text::kBlockFailed + e.what());
    } catch (...) {
      job.failed = true;
      job.ui.Error(job.block + text::kBlockFailed);
    }
    try {
      job.changes.end = worker.host->NextNumbers();
      if (job.changes.koor_cleared) job.changes.koor_rows = KoorRows(workspace.Database());
    } catch (const std::exception& e) {
      job.ui.Error(job.block + text::kBlockFailed + e.what());
    }
    job.files = builder.TakeFiles();
    job.title_block_lines = worker.title_block_log;
    job.finished_at = std::chrono::steady_clock::now();
    workspace.SwapUi(worker.idle_ui);
    events_.Push({WorkerEvents::Kind::kBlockDone, {}, nullptr, taken});
  }
  events_.Push({WorkerEvents::Kind::kWorkerDone, {}, nullptr, 0});
}

// Says what a block said, as a run on this thread would have said it:
// a mended title-block text once in the run, the stop once.
void SketchRun::ShowBlock(BlockJob& job) {
  const bool taken = job.finished;
  for (const app::GatheringUi::Message& message : job.ui.Messages()) {
    if (message.kind == app::GatheringUi::Kind::kLog) {
      if (job.title_block_lines.contains(message.text) && !title_block_log_.insert(message.text).second) continue;
      if (message.text.starts_with(text::kStopped)) {
        stop_logged_ = true;
        result_.stopped = true;
      }
    }
    app::SayAgain(ui_, message);
  }
  if (job.failed) {
    ++result_.failed_blocks;
  } else if (!taken) {
    // The user stopped the run before a worker took the block.
    if (!stop_logged_) ui_.Log(text::kStopped + job.block + " adası" + text::kStoppedEnd);
    stop_logged_ = true;
    result_.stopped = true;
  } else if (job.counted) {
    Report(job.block, job.counts, job.finished_at);
  }
  for (std::size_t i = 0; i < job.files.size(); ++i) {
    if (options_.written) options_.written(job.files[i], i < job.sketches.size() ? job.sketches[i] : nullptr);
  }
  job.sketches.clear();
  result_.files.insert(result_.files.end(), job.files.begin(), job.files.end());
}

// Does to the project what the blocks did to their copies, in block order
// and with the numbers the copies gave: the working polygons of the
// keep-coordinates mode, the parcel backup of the last sheet, the KOOR
// rows of the last sketch.
void SketchRun::RepeatProjectChanges() {
  const BlockJob* last_backup = nullptr;
  const BlockJob* last_koor = nullptr;
  for (const std::unique_ptr<BlockJob>& job : jobs_) {
    if (!job->finished) continue;
    if (job->changes.last_backup) last_backup = job.get();
    if (job->changes.koor_cleared) last_koor = job.get();
  }
  host::DrawingNumbers base = host_.NextNumbers();
  for (const std::unique_ptr<BlockJob>& job : jobs_) {
    if (!job->finished) continue;
    const ProjectChanges& changes = job->changes;
    const auto here = [&](const host::DrawingNumbers& there) {
      return host::DrawingNumbers{base.next_object + there.next_object - changes.start.next_object,
                                  base.next_layer + there.next_layer - changes.start.next_layer};
    };
    for (const auto& [index, buffer] : changes.buffers) {
      host_.SkipNumbersBelow(here({index, changes.start.next_layer}));
      host_.AddObject(buffer);
    }
    if (job.get() == last_backup) {
      host_.SkipNumbersBelow(here(changes.last_backup->at));
      // Its errors were shown with its block.
      app::GatheringUi quiet;
      app::UiPort& ui = workspace_.SwapUi(quiet);
      BackupSheetParcels(workspace_, changes.last_backup->outline);
      workspace_.SwapUi(ui);
    }
    base = here(changes.end);
    host_.SkipNumbersBelow(base);
  }
  if (last_koor) ReplaceKoorRows(workspace_.Database(), last_koor->changes.koor_rows);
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
