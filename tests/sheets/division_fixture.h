// A small project for the division tests: blocks and parcels drawn on the
// real embedded host, a project database with the roles set, a workspace
// on both, and the parcel loads (ParselGeo.kroki) set directly.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/ui_port.h"
#include "app/workspace.h"
#include "cadhost/cad_host.h"
#include "db/database.h"
#include "db/names.h"
#include "db/roles.h"
#include "db/schema.h"
#include "grid_shapes.h"
#include "host/host_app.h"
#include "reading/read_drawing.h"
#include "sheets/sheet_layers.h"
#include "test_support.h"

namespace kroki::sheets::testing {

using host::HostComplexPoly;
using host::HostCoord;
using host::HostObject;
using host::HostPolyline;

inline constexpr double kX = kroki::testing::kGridX;
inline constexpr double kY = kroki::testing::kGridY;

// A ring from "x y, x y, ..." relative to (kX, kY): x the northing offset,
// y the easting offset, the closing vertex implied.
inline HostPolyline Ring(const std::string& text) {
  std::vector<HostCoord> points;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find(',', start), text.size());
    double x = 0;
    double y = 0;
    if (std::sscanf(text.substr(start, end - start).c_str(), "%lf %lf", &x, &y) != 2) {
      throw std::invalid_argument("bad ring text: " + text);
    }
    points.emplace_back(kX + x, kY + y);
    start = end + 1;
  }
  return HostPolyline(std::move(points), true);
}

// A box with its lower corner at (x, y), h along X and w along Y.
inline HostPolyline Box(double x, double y, double h, double w) { return kroki::testing::GridBox(x, y, h, w); }

class DivisionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.NewDocument();
    auto& layers = host_.Layers();
    ada_ = layers.AddLayer("ADA", 1);
    parsel_ = layers.AddLayer("PARSEL", 3);
    for (const char* layer : {"ADANO", "MALIK", "NITELIK", "ESKI"}) layers.AddLayer(layer, 2);
    parsel_no_ = layers.AddLayer("PARSELNO", 2);
    db_path_ = dir_.File("proje.kdb");
    db::CreateProjectDatabase(db_path_, "");
    db::Database database(db_path_, "");
    const auto role = [&](const char* layer, const char* flag) {
      db::EditRoleRow(database, 1, layer, {{flag, true}}, 1.0);
    };
    role("ADA", "ADA_ALAN");
    role("PARSEL", "PARSEL_ALAN");
    role("ADANO", "ADANO");
    role("PARSELNO", "PARSELNO");
    role("MALIK", "MALIK");
    role("NITELIK", "NITELIK");
    role("ESKI", "EPARSELNO");
  }

  int Area(const std::string& name, int layer, std::vector<HostPolyline> outer, std::vector<HostPolyline> holes = {}) {
    HostObject area = host_.MakePolylineObject(name, 1, layer, 0, 0, outer.front());
    area.SetComplexPolygon(HostComplexPoly(std::move(outer), std::move(holes)));
    return host_.AddObject(area);
  }
  int Block(const std::string& name, const HostPolyline& ring) { return Area(name, ada_, {ring}); }
  // A parcel with its number written at its centre on the parcel-number
  // layer, as renumbering reads it.
  int Parcel(const std::string& name, const HostPolyline& ring) {
    const std::string number = name.substr(name.find('/') + 1);
    host_.AddObject(host_.MakeTextObject(ring.Centroid(), number, 0, 1, 1.0, 0.0, "MC", parsel_no_));
    return Area(name, parsel_, {ring});
  }

  // Opens the workspace, reads the drawing and sets the loads and options.
  app::Workspace& Open(int max_obje, const std::vector<std::pair<std::string, int>>& loads, int koor_digit = 100) {
    ws_ = std::make_unique<app::Workspace>(host_, ui_, db_path_, app::Secret());
    EXPECT_TRUE(ws_->Open()) << (ui_.Errors().empty() ? "" : ui_.Errors().back());
    reading::ReadDrawing(*ws_);
    ws_->Profile().Set("MaxObje", std::int64_t{max_obje});
    ws_->Profile().Set("Koor_digit", std::int64_t{koor_digit});
    ws_->SaveProfile();
    db::Statement set = ws_->Database().Prepare("UPDATE ParselGeo SET kroki = ?1 WHERE ADI = ?2");
    for (const auto& [name, load] : loads) set.BindAll(load, name).Run();
    return *ws_;
  }

  void Divide(const std::vector<std::string>& blocks) {
    ws_->adalistbox().Check(blocks, true);
    btnAdabolClick(*ws_);
  }

  std::optional<std::string> Krkno(const std::string& parcel) {
    db::Statement read = ws_->Database().Prepare("SELECT krkno FROM ParselGeo WHERE ADI = ?1");
    read.BindAll(parcel);
    if (!read.Step() || read.IsNull(0)) return std::nullopt;
    return read.Text(0);
  }

  // (name, key) of the sheet table's rows, sorted.
  std::vector<std::pair<std::string, std::string>> SheetRows() {
    std::vector<std::pair<std::string, std::string>> rows;
    db::Statement read = ws_->Database().Prepare("SELECT adi, giscode FROM parselkume ORDER BY giscode, adi");
    while (read.Step()) rows.emplace_back(read.Text(0), read.Text(1));
    return rows;
  }

  // The objects (type 7) of a layer, in drawing order.
  std::vector<HostObject> LayerObjects(const char* layer) {
    std::vector<HostObject> objects;
    const int index = host_.Layers().IndexOf(layer);
    if (index < 0) return objects;
    host::HostScan scan =
        host_.BeginScan(std::nullopt, host::HostEnumSet{index}, host::HostEnumSet{host::kTypePolyline});
    HostObject object;
    while (scan.NextObject(object)) objects.push_back(object);
    return objects;
  }
  std::vector<std::string> LayerNames(const char* layer) {
    std::vector<std::string> names;
    for (const HostObject& object : LayerObjects(layer)) names.push_back(object.Name());
    return names;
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
  int ada_ = 0;
  int parsel_ = 0;
  int parsel_no_ = 0;
};

}  // namespace kroki::sheets::testing
