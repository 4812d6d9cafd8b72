// A small project for the check tests: role layers on the real embedded
// host, a project database with their roles, a workspace on both, and
// readers of the check lists. Shapes are given relative to (kX, kY) in the
// national grid.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/ui_port.h"
#include "app/workspace.h"
#include "cadhost/cad_host.h"
#include "checks/run_checks.h"
#include "db/database.h"
#include "db/roles.h"
#include "db/schema.h"
#include "grid_shapes.h"
#include "host/host_app.h"
#include "test_support.h"

namespace kroki::checks::testing {

using host::HostComplexPoly;
using host::HostCoord;
using host::HostObject;
using host::HostPolyline;

inline constexpr double kX = kroki::testing::kGridX;
inline constexpr double kY = kroki::testing::kGridY;

// A point relative to (kX, kY): x the northing offset, y the easting one.
inline HostCoord At(double x, double y) { return HostCoord(kX + x, kY + y); }

// A box with its lower corner at (x, y), h along X and w along Y; its
// vertices run (x, y), (x, y + w), (x + h, y + w), (x + h, y).
inline HostPolyline Box(double x, double y, double h, double w) { return kroki::testing::GridBox(x, y, h, w); }

// A closed ring through the points, relative to (kX, kY).
inline HostPolyline Ring(const std::vector<std::pair<double, double>>& points) {
  HostPolyline ring;
  for (const auto& [x, y] : points) ring.AddVertex(At(x, y));
  ring.SetClosed(true);
  return ring;
}

// One row of a check list, every column as text ("" for NULL).
using Row = std::map<std::string, std::string>;

// A value as the lists show it: numbers as SQLite prints them.
inline std::string AsText(const db::Value& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
  if (const auto* real = std::get_if<double>(&value)) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", *real);
    return buffer;
  }
  return "";
}

// Public, so that the drawing steps of case tables can use it.
class ChecksTest : public ::testing::Test {
 public:
  static constexpr const char* kBlockLayer = "ADA";
  static constexpr const char* kParcelLayer = "PARSEL";
  static constexpr const char* kBlockNoLayer = "ADANO";
  static constexpr const char* kParcelNoLayer = "PARSELNO";
  static constexpr const char* kOldParcelNoLayer = "ESKIPARSELNO";
  static constexpr const char* kPointLayer = "NOKTA";
  static constexpr const char* kOtherPointLayer = "POLIGON";  // a second point-number layer
  static constexpr const char* kEasementLayer = "IRTIFAK";
  static constexpr const char* kListedLayer = "BORU";
  static constexpr const char* kPlainLayer = "DETAY";  // no role

  void SetUp() override {
    host_.NewDocument();
    for (const char* name : {kBlockLayer, kParcelLayer, kBlockNoLayer, kParcelNoLayer, kOldParcelNoLayer, kPointLayer,
                             kOtherPointLayer, kEasementLayer, kListedLayer, kPlainLayer}) {
      layer_[name] = host_.Layers().AddLayer(name, 2);
    }
    db_path_ = dir_.File("proje.kdb");
    db::CreateProjectDatabase(db_path_, "");
    db::Database database(db_path_, "");
    const auto role = [&](const char* layer, const char* flag) {
      db::EditRoleRow(database, 1, layer, {{flag, true}}, 0.0);
    };
    role(kBlockLayer, "ADA_ALAN");
    role(kParcelLayer, "PARSEL_ALAN");
    role(kBlockNoLayer, "ADANO");
    role(kParcelNoLayer, "PARSELNO");
    role(kOldParcelNoLayer, "EPARSELNO");
    role(kPointLayer, "NOKTANO");
    role(kOtherPointLayer, "NOKTANO");
    role(kEasementLayer, "IrtLyr");
    role(kListedLayer, "PARSELLISTE");
  }

  // Changes role flags of a layer in the first profile before Open.
  void SetRole(const std::string& layer, const std::string& flag, bool on) {
    db::Database database(db_path_, "");
    db::EditRoleRow(database, 1, layer, {{flag, on}}, std::nullopt);
  }

  app::Workspace& Open() {
    ws_ = std::make_unique<app::Workspace>(host_, ui_, db_path_, app::Secret());
    EXPECT_TRUE(ws_->Open()) << (ui_.Errors().empty() ? "" : ui_.Errors().back());
    return *ws_;
  }
  app::Workspace& Workspace() {
    if (!ws_) Open();
    return *ws_;
  }
  ChecksResult Run(bool points = true) {
    ChecksOptions options;
    options.points = points;
    return RunChecks(Workspace(), options);
  }

  int Layer(const std::string& name) const { return layer_.at(name); }

  int Area(const std::string& name, const std::string& layer, std::vector<HostPolyline> outer,
           std::vector<HostPolyline> holes = {}) {
    HostObject area = host_.MakePolylineObject(name, 1, Layer(layer), 0, 0, outer.front());
    area.SetComplexPolygon(HostComplexPoly(std::move(outer), std::move(holes)));
    return host_.AddObject(area);
  }
  int Parcel(const std::string& name, HostPolyline ring) { return Area(name, kParcelLayer, {std::move(ring)}); }
  int Block(const std::string& name, HostPolyline ring) { return Area(name, kBlockLayer, {std::move(ring)}); }
  int Point(const std::string& name, const HostCoord& at, const std::string& layer = kPointLayer) {
    return host_.AddObject(host_.MakePointObject(at, name, "", Layer(layer)));
  }
  // Points named name_k at every vertex of the ring but the ones listed.
  void PointsAtCorners(const HostPolyline& ring, const std::string& prefix, std::vector<int> skip = {}) {
    for (int i = 0; i < ring.VertexCount(); ++i) {
      if (std::find(skip.begin(), skip.end(), i) != skip.end()) continue;
      Point(prefix + std::to_string(i), ring.Vertex(i));
    }
  }

  // The rows of a query on the project database, in the order asked.
  std::vector<Row> Rows(const std::string& sql) {
    db::Statement statement = Workspace().Database().Prepare(sql);
    std::vector<Row> rows;
    while (statement.Step()) {
      Row row;
      for (int c = 0; c < statement.ColumnCount(); ++c) row[statement.ColumnName(c)] = AsText(statement.Get(c));
      rows.push_back(std::move(row));
    }
    return rows;
  }

  std::vector<HostObject> ObjectsOn(const std::string& layer, int type = 0) {
    std::vector<HostObject> objects;
    const int index = host_.Layers().IndexOf(layer);
    if (index < 0) return objects;
    host::HostEnumSet types;
    if (type != 0) types.Add(type);
    host::HostScan scan = host_.BeginScan(std::nullopt, host::HostEnumSet{index}, types);
    HostObject object;
    while (scan.NextObject(object)) objects.push_back(object);
    return objects;
  }

  bool Logged(const std::string& text) const {
    for (const std::string& line : ui_.LogLines()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  kroki::testing::TempDir dir_;
  cadhost::CadHost host_;
  app::RecordingUiPort ui_;
  std::string db_path_;
  std::unique_ptr<app::Workspace> ws_;
  std::map<std::string, int> layer_;
};

}  // namespace kroki::checks::testing
