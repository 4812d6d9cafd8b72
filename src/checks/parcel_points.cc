#include "checks/parcel_points.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/toolkit.h"
#include "checks/check_rules.h"
#include "checks/check_texts.h"
#include "checks/queued_rows.h"
#include "db/names.h"
#include "host/host_app.h"
#include "reading/read_drawing.h"

namespace kroki::checks {
namespace {

using db::Statement;
using host::HostCoord;
using host::HostEnumSet;
using host::HostObject;
using host::HostPolyline;

constexpr int kAreasBetweenEvents = 64;  // areas between window events

// What a corner's points are written to: the boundary of a parcel or
// block, or an easement area.
enum class CornerKind { kBoundary, kEasement };

std::string From(const char* table) { return std::string(" FROM ") + db::QuoteIdentifier(table); }

// The number of corners of an outline: its vertices, less the last one
// when it repeats the first to close the ring (the same corner again, so
// it is neither looked at nor listed twice).
int CornerCount(const HostPolyline& outline) {
  const int n = outline.VertexCount();
  if (n > 3 && outline.Vertex(n - 1).SameAs(outline.Vertex(0))) return n - 1;
  return n;
}

// The points on the point layers whose boxes meet an area's box grown by
// the corner window, found with one question to the drawing's index per
// area: asked once per corner, the index cost more than the rest of a
// corner's work for an outline of a million vertices. Answers which of
// them meet a corner's window, as a scan of the window would find them
// (boxes that touch meet), in ascending drawing index. The check moves no
// point, so the boxes stay true while the area's corners are looked at.
class NearPoints {
 public:
  NearPoints(host::HostApp& host, const HostEnumSet& point_layers, const host::HostWorldType& area_box) {
    host::HostWorldType reach = area_box;
    reach.Grow(kCornerWindow, kCornerWindow);
    host::HostScan scan = host.BeginScan(reach, point_layers, HostEnumSet{host::kTypePoint});
    while (scan.Next()) {
      const host::HostWorldType box = scan.Current().Extent();
      widest_ = std::max(widest_, box.UpperCorner().X() - box.LowerCorner().X());
      points_.push_back({box, scan.CurrentIndex()});
    }
    std::sort(points_.begin(), points_.end(),
              [](const Entry& a, const Entry& b) { return a.box.LowerCorner().X() < b.box.LowerCorner().X(); });
  }

  // The drawing indices of the points whose boxes meet window, ascending.
  void Meeting(const host::HostWorldType& window, std::vector<int>& found) const {
    found.clear();
    // Boxes that start left of the window by more than the widest box
    // cannot reach it.
    const double from = window.LowerCorner().X() - widest_;
    auto it = std::lower_bound(points_.begin(), points_.end(), from,
                               [](const Entry& e, double x) { return e.box.LowerCorner().X() < x; });
    for (; it != points_.end() && it->box.LowerCorner().X() <= window.UpperCorner().X(); ++it) {
      if (it->box.Intersects(window)) found.push_back(it->index);
    }
    std::sort(found.begin(), found.end());
  }

 private:
  struct Entry {
    host::HostWorldType box;
    int index;
  };
  std::vector<Entry> points_;
  double widest_ = 0.0;
};

class PointsCheck {
 public:
  explicit PointsCheck(app::Workspace& workspace)
      : ws_(workspace), host_(workspace.Host()), ui_(workspace.Ui()), database_(workspace.Database()) {}

  void Run();

 private:
  struct Writers {
    explicit Writers(db::Database& database)
        : point(database.Prepare(std::string("INSERT INTO ") + db::table::kParselNokta +
                                 " (ADA, PARSEL, NoktaAdi, x, y, Tip, TABAKA, CEPHE) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")),
          problem(database.Prepare(std::string("INSERT INTO ") + db::table::kNKontrolList +
                                   " (HATATIP, PARSEL1, PARSEL1Pos, NoktaNo, NoktaPos) VALUES (?1, ?2, ?3, ?4, ?5)")),
          easement(database.Prepare(std::string("INSERT INTO ") + db::table::kTblIrt +
                                    " (ADA, PARSEL, IRTAD, ALAN, NoktaAdi, x, y, TABAKA, CEPHE) "
                                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)")) {}
    Statement point;
    Statement problem;
    Statement easement;
  };

  int LayerIndex(const std::string& name) const { return name.empty() ? -1 : host_.Layers().IndexOf(name); }
  const std::string& LayerName(int index);
  int RowCount(const char* table) {
    return static_cast<int>(std::get<std::int64_t>(database_.QueryValue("SELECT COUNT(*)" + From(table))));
  }
  void RecreateErrorLayer();
  void BoundaryCorners();
  void OtherPoints();
  void EasementCorners();
  // A corner without a point: its circle on the error layer is drawn once
  // every corner of its area has been looked at.
  struct Unmarked {
    int vertex;
    HostCoord corner;
  };
  void CheckCorners(CornerKind kind, const HostObject& area, int area_index);
  void CheckCorner(CornerKind kind, const HostObject& area, int area_index, const AreaName& name,
                   const HostPolyline& outline, int i, const NearPoints& near, std::vector<Unmarked>& unmarked);

  // Waits for the queued rows and reports the one that failed, if one did.
  void FinishRows();

  app::Workspace& ws_;
  host::HostApp& host_;
  app::UiPort& ui_;
  db::Database& database_;
  std::optional<Writers> writers_;
  // The rows of PARSEL_NOKTA, NKontrolList and TblIrt are written on a
  // second thread while the corners are looked at (after writers_, so
  // that it ends first). The database is not asked anything meanwhile:
  // the row counts for the progress captions are read before.
  std::optional<QueuedRows> rows_;
  int block_rows_ = 0;
  int parcel_rows_ = 0;
  HostEnumSet point_layers_;
  int error_layer_ = -1;
  // The area and the point read last, for the error boxes; the drawing
  // position of that point, for the NoktaPos of a corner without one.
  std::string last_area_;
  std::string last_point_;
  std::optional<int> last_point_index_;
  // Names that PARSEL_NOKTA holds (it is emptied at the start).
  std::unordered_set<std::string> recorded_;
  std::unordered_map<int, std::string> layer_names_;
  std::vector<int> in_window_;  // the points in a corner's window
};

const std::string& PointsCheck::LayerName(int index) {
  auto it = layer_names_.find(index);
  if (it == layer_names_.end()) {
    std::string name = host_.Layers().Exists(index) ? host_.Layers().LayerAt(index).Name() : std::string();
    it = layer_names_.emplace(index, std::move(name)).first;
  }
  return it->second;
}

void PointsCheck::Run() {
  try {
    for (const char* table : {db::table::kParselNokta, db::table::kTblIrt}) {
      database_.Exec("DELETE" + From(table));
    }
    ws_.ResolveRoles();
    RecreateErrorLayer();
    reading::ReadDrawing(ws_);
    point_layers_ = ws_.Roles().PointNoLayerSet;
    if (point_layers_.Empty()) {
      ui_.Information(text::kNoPointLayers);
      return;
    }
    writers_.emplace(database_);
    block_rows_ = RowCount(db::table::kAda);
    parcel_rows_ = RowCount(db::table::kParselGeo);
    rows_.emplace();
    BoundaryCorners();
    OtherPoints();
    if (!ws_.Roles().EasementLayerSet.Empty()) EasementCorners();
    FinishRows();
  } catch (const std::exception& e) {
    host_.ProgressEnd();
    FinishRows();
    ui_.Error(text::kPointCheckFailed + last_area_ + "_" + last_point_ + "__:" + e.what());
  }
}

void PointsCheck::FinishRows() {
  if (!rows_) return;
  const std::optional<QueuedRows::Failure> failure = rows_->Wait();
  rows_.reset();
  if (!failure) return;
  // Written as the error of the corner or the point whose row failed; the
  // rows after it were not written.
  if (failure->vertex >= 0) {
    ui_.Error(text::kVertexFailed + std::to_string(failure->vertex) + "__ " + failure->area + "__" + failure->point +
              "__:" + failure->message);
  } else {
    ui_.Error(text::kPointCheckFailed + failure->area + "_" + failure->point + "__:" + failure->message);
  }
}

void PointsCheck::RecreateErrorLayer() {
  host::HostLayers& layers = host_.Layers();
  if (const int old = layers.IndexOf(kErrorLayer); old >= 0) layers.DeleteLayer(old, true);
  error_layer_ = layers.AddLayer(kErrorLayer, kErrorLayerColour);
  layer_names_.clear();
}

void PointsCheck::BoundaryCorners() {
  HostEnumSet layers;
  for (int index : {LayerIndex(ws_.Roles().RoleParcelLayer), LayerIndex(ws_.Roles().RoleBlockLayer)}) {
    if (index >= 0) layers.Add(index);
  }
  if (!layers.Empty()) {
    const int total = block_rows_ + parcel_rows_;
    const std::string of_total = "/" + std::to_string(total) + "....";
    host_.ProgressBegin("", total);
    int count = 0;
    // Points are written back while the areas are scanned, so each area is
    // taken as a copy.
    host::HostScan scan = host_.BeginScan(std::nullopt, layers, HostEnumSet{host::kTypePolyline});
    HostObject area;
    while (scan.NextObject(area)) {
      last_area_ = area.Name();
      ++count;
      host_.ProgressBegin(std::to_string(count) + of_total + area.Name() + text::kCornersCaption, total);
      host_.ProgressStep(count);
      if (count % kAreasBetweenEvents == 0) ui_.ProcessEvents();
      CheckCorners(CornerKind::kBoundary, area, scan.CurrentIndex());
    }
    host_.ProgressEnd();
  }
  ui_.Log(text::kCornersWritten + TimeText());
}

void PointsCheck::CheckCorners(CornerKind kind, const HostObject& area, int area_index) {
  const AreaName name = SplitAreaName(area.Name());
  const HostPolyline outline = area.Polyline();
  const int corners = CornerCount(outline);
  const NearPoints near(host_, point_layers_, outline.Extent());
  std::vector<Unmarked> unmarked;
  for (int i = 0; i < corners; ++i) {
    try {
      CheckCorner(kind, area, area_index, name, outline, i, near, unmarked);
    } catch (const std::exception& e) {
      ui_.Error(text::kVertexFailed + std::to_string(i) + "__ " + area.Name() + "__" + last_point_ + "__:" + e.what());
    }
  }
  // The circles go in after the area's corner windows are done: each
  // window would otherwise hold the circles of every corner before it
  // within their radius, which for an outline of a million vertices a few
  // millimetres apart are thousands per window. Nothing else is added in
  // between, so they take the same drawing indices, in the same order.
  for (const Unmarked& u : unmarked) {
    try {
      host_.AddObject(host_.MakeCircleObject(u.corner, kErrorCircleRadius, error_layer_, 0, 0.0));
    } catch (const std::exception& e) {
      ui_.Error(text::kVertexFailed + std::to_string(u.vertex) + "__ " + area.Name() + "__" + last_point_ +
                "__:" + e.what());
    }
  }
}

void PointsCheck::CheckCorner(CornerKind kind, const HostObject& area, int area_index, const AreaName& name,
                              const HostPolyline& outline, int i, const NearPoints& near,
                              std::vector<Unmarked>& unmarked) {
  const HostCoord& corner = outline.Vertex(i);
  const std::string index_text = std::to_string(i);
  // What names a row that fails: this corner, its area and the point read
  // last when the row was queued.
  const auto about_corner = [&](QueuedRows::Row& row) {
    row.vertex = i;
    row.area = area.Name();
    row.point = last_point_;
  };
  if (kind == CornerKind::kBoundary && i > 0 && corner.SameAs(outline.Vertex(i - 1))) {
    about_corner(
        rows_->Add(writers_->problem, text::kDoubledVertex, area.Name(), area_index, index_text, std::nullopt));
  }
  const bool last = i + 1 == outline.VertexCount();
  const double side = last ? 0.0 : Rounded(host_.Math().Distance(corner, outline.Vertex(i + 1), 0), 2);
  const host::HostWorldType window(HostCoord(corner.X() - kCornerWindow, corner.Y() - kCornerWindow),
                                   HostCoord(corner.X() + kCornerWindow, corner.Y() + kCornerWindow));
  bool found = false;
  near.Meeting(window, in_window_);
  for (const int point_index : in_window_) {
    HostObject point = host_.ReadObject(point_index);
    last_point_ = point.Name();
    last_point_index_ = point_index;
    if (!OnCorner(host_.Math().Distance(corner, point.Point1(), 0))) continue;
    found = true;
    const std::string& layer = LayerName(point.LayerIndex());
    if (kind == CornerKind::kEasement) {
      about_corner(rows_->Add(writers_->easement, name.block, name.parcel, area.Name(), area.Area(), point.Name(),
                              corner.X(), corner.Y(), layer, side));
      continue;
    }
    about_corner(rows_->Add(writers_->point, name.block, name.parcel, point.Name(), corner.X(), corner.Y(),
                            kCornerPoint, layer, side));
    recorded_.insert(point.Name());
    // A point shared by several corners is written back once: the later
    // corners find it marked already.
    if (point.Tag() != tag::kParcelPoint || point.GisKey() != name.block) {
      point.SetTag(tag::kParcelPoint);
      point.SetGisKey(name.block);
      host_.ReplaceObject(point_index, point);
    }
  }
  if (found) return;
  unmarked.push_back({i, corner});
  const bool boundary = kind == CornerKind::kBoundary;
  QueuedRows::Row& row =
      rows_->Add(writers_->problem, boundary ? text::kNoPointOnCorner : text::kNoPointOnEasementCorner, area.Name(),
                 area_index, index_text, db::Value{});
  if (last_point_index_) row.values[4] = std::int64_t{*last_point_index_};
  about_corner(row);
  ui_.Log(text::kWarning + area.Name() + (boundary ? text::kParcelCorner : text::kEasementCorner) + index_text +
          text::kCornerWithoutPoint);
}

void PointsCheck::OtherPoints() {
  const int block_layer = LayerIndex(ws_.Roles().RoleBlockLayer);
  const int total = block_rows_;
  host_.ProgressBegin(text::kOtherPointsCaption, total);
  if (block_layer >= 0) {
    const geometry::PolygonToolkit toolkit = app::Toolkit(ws_);
    const std::string of_total = "/" + std::to_string(total) + "...";
    int count = 0;
    host::HostScan blocks = host_.BeginScan(std::nullopt, HostEnumSet{block_layer}, HostEnumSet{host::kTypePolyline});
    HostObject block;
    while (blocks.NextObject(block)) {
      const std::string& block_name = block.Name();
      last_area_ = block_name;
      ++count;
      host_.ProgressBegin(std::to_string(count) + of_total + block_name + text::kBlockOtherPointsCaption, total);
      host_.ProgressStep(count);
      if (count % kAreasBetweenEvents == 0) ui_.ProcessEvents();
      const HostPolyline reach = toolkit.OffsetOutline(block.Polyline(), kOtherPointsJoin, kOtherPointsReach);
      if (reach.VertexCount() == 0) continue;
      host::HostScan points = host_.BeginScan(reach.Extent(), point_layers_, HostEnumSet{host::kTypePoint});
      while (points.Next()) {
        const HostObject& point = points.Current();
        const int point_index = points.CurrentIndex();
        const std::string& point_name = point.Name();
        last_point_ = point_name;
        host_.HighlightObject(point_index, kHighlightPoint);
        if (recorded_.contains(point_name) || point_name.starts_with('P') || point_name.starts_with('N') ||
            point.Tag() == tag::kParcelPoint) {
          continue;
        }
        const std::optional<std::string> prefix = BlockPrefix(point_name, block_name.size());
        if (!prefix || *prefix != block_name) continue;
        QueuedRows::Row& row = rows_->Add(writers_->point, block_name, kNoParcel, point_name, point.Point1().X(),
                                          point.Point1().Y(), kOtherPoint, LayerName(point.LayerIndex()), std::nullopt);
        row.area = block_name;
        row.point = point_name;
        recorded_.insert(point_name);
        HostObject marked = point;
        marked.SetTag(point_name.find("OS") != std::string::npos ? tag::kOsPoint : tag::kDetailPoint);
        marked.SetGisKey(block_name);
        host_.ReplaceObject(point_index, marked);
      }
    }
  }
  host_.ProgressEnd();
  ui_.Log(text::kOtherPointsWritten + TimeText());
}

void PointsCheck::EasementCorners() {
  host::HostScan scan = host_.BeginScan(std::nullopt, ws_.Roles().EasementLayerSet, HostEnumSet{host::kTypePolyline});
  HostObject area;
  int count = 0;
  while (scan.NextObject(area)) {
    last_area_ = area.Name();
    if (++count % kAreasBetweenEvents == 0) ui_.ProcessEvents();
    CheckCorners(CornerKind::kEasement, area, scan.CurrentIndex());
  }
  ui_.Log(text::kEasementCornersWritten + TimeText());
}

}  // namespace

void CheckParcelPoints(app::Workspace& workspace) { PointsCheck(workspace).Run(); }

}  // namespace kroki::checks
