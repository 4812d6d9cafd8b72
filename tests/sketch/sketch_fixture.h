// A small project for the sketch tests: role layers on the real embedded
// host, a project database with their roles, and a workspace on both.
// Shapes are given relative to (kX, kY) in the national grid.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/ui_port.h"
#include "app/workspace.h"
#include "cadhost/cad_host.h"
#include "db/database.h"
#include "db/roles.h"
#include "db/schema.h"
#include "grid_shapes.h"
#include "host/host_app.h"
#include "test_support.h"

namespace kroki::sketch::testing {

using host::HostComplexPoly;
using host::HostCoord;
using host::HostObject;
using host::HostPolyline;

// Shapes are shifted by these two values, so an expected position has to add them back: the middle
// of Box(0, 0, 20, 20) is (kX + 10, kY + 10).
inline constexpr double kX = kroki::testing::kGridX;
inline constexpr double kY = kroki::testing::kGridY;

// A point relative to (kX, kY): x the northing offset, y the easting one.
inline HostCoord At(double x, double y) { return HostCoord(kX + x, kY + y); }

// A ring from "x y, x y, ..." relative to (kX, kY), the closing vertex
// implied.
inline HostPolyline Ring(const std::string& text) {
  // Cuts the text at the commas. "0 0, 0 5, 5 5" gives "0 0", " 0 5" and " 5 5", and sscanf skips
  // the leading blanks. An empty text gives a ring without points.
  std::vector<HostCoord> points;
  std::size_t start = 0;
  while (start < text.size()) {
    // For the last pair find returns npos, which min turns into the text's length. The next start
    // then lies past the end and stops the loop; a comma at the very end is ignored in the same
    // way.
    const std::size_t end = std::min(text.find(',', start), text.size());
    double x = 0;
    double y = 0;
    // Both numbers must be read, so a typing error in a test stops it instead of giving a
    // different shape.
    if (std::sscanf(text.substr(start, end - start).c_str(), "%lf %lf", &x, &y) != 2) {
      throw std::invalid_argument("bad ring text: " + text);
    }
    points.push_back(At(x, y));
    start = end + 1;
  }
  return HostPolyline(std::move(points), true);
}

// A box with its lower corner at (x, y), h along X and w along Y.
inline HostPolyline Box(double x, double y, double h, double w) { return kroki::testing::GridBox(x, y, h, w); }

// GoogleTest builds a new object for each test, so the directory, drawing and database are not
// shared between tests.
class SketchTest : public ::testing::Test {
 protected:
  // Layer names of the project drawing and their roles.
  static constexpr const char* kBlockLayer = "ADA";
  static constexpr const char* kParcelLayer = "PARSEL";
  static constexpr const char* kBlockNoLayer = "ADANO";
  static constexpr const char* kParcelNoLayer = "PARSELNO";
  static constexpr const char* kOldParcelNoLayer = "ESKIPARSELNO";
  static constexpr const char* kOwnerLayer = "MALIK";
  static constexpr const char* kQualityLayer = "NITELIK";
  static constexpr const char* kDetailLayer = "DETAY";
  static constexpr const char* kRegisteredLayer = "BINA";
  static constexpr const char* kUnregisteredLayer = "BINASIZ";
  static constexpr const char* kPointLayer = "NOKTA";
  static constexpr const char* kOuterLayer = "YOL";
  static constexpr const char* kNeighbourLayer = "KOMSU";

  void SetUp() override {
    // Comes first, since the layers are added to the document it opens.
    host_.NewDocument();
    auto& layers = host_.Layers();
    for (const char* name :
         {kBlockLayer, kParcelLayer, kBlockNoLayer, kParcelNoLayer, kOldParcelNoLayer, kOwnerLayer, kQualityLayer,
          kDetailLayer, kRegisteredLayer, kUnregisteredLayer, kPointLayer, kOuterLayer, kNeighbourLayer}) {
      // The host's objects take a layer index, not a name, so the index is kept for Layer() to
      // look up.
      layer_[name] = layers.AddLayer(name, 2);
    }
    db_path_ = dir_.File("proje.kdb");
    // The project database has to exist before role rows can be written to it. The handle opened
    // next is local to SetUp and gone before Open uses the same file.
    db::CreateProjectDatabase(db_path_, "");
    db::Database database(db_path_, "");
    // Each flag is named after a column of the role row; the height is the text height of that
    // role, with 0.0 for none.
    const auto role = [&](const char* layer, std::vector<std::pair<std::string, bool>> flags, double height) {
      db::EditRoleRow(database, 1, layer, flags, height);
    };
    role(kBlockLayer, {{"ADA_ALAN", true}}, 0.0);
    role(kParcelLayer, {{"PARSEL_ALAN", true}, {"KROKI_LAYER", true}}, 0.0);
    // The heights above zero all differ, so a test can tell from a text's height which role it was
    // taken from.
    role(kBlockNoLayer, {{"ADANO", true}}, 4.5);
    role(kParcelNoLayer, {{"PARSELNO", true}, {"KROKI_LAYER", true}}, 2.5);
    role(kOldParcelNoLayer, {{"EPARSELNO", true}, {"KROKI_LAYER", true}}, 1.8);
    role(kOwnerLayer, {{"MALIK", true}}, 1.2);
    role(kQualityLayer, {{"NITELIK", true}}, 1.1);
    role(kDetailLayer, {{"DETAYYAZI", true}, {"KROKI_LAYER", true}}, 0.9);
    role(kRegisteredLayer, {{"YAPI_TESCILLI_ALAN", true}, {"KROKI_LAYER", true}}, 0.0);
    role(kUnregisteredLayer, {{"YAPI_TESCILSIZ_ALAN", true}, {"KROKI_LAYER", true}}, 0.0);
    role(kPointLayer, {{"NOKTANO", true}}, 0.0);
    role(kOuterLayer, {{"DIS_LAYER", true}, {"KROKI_LAYER", true}}, 3.0);
    role(kNeighbourLayer, {{"KOMSU_ALAN", true}}, 0.0);
  }

  // Opens the session (roles resolved against the drawing as it is now).
  app::Workspace& Open() {
    // Calling this again replaces the workspace, and references from the earlier call are then no
    // longer valid.
    ws_ = std::make_unique<app::Workspace>(host_, ui_, db_path_, app::Secret());
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(ws_->Open()) << (ui_.Errors().empty() ? "" : ui_.Errors().back());
    return *ws_;
  }
  // Needs Open first; until then ws_ is null.
  void SetProfile(const std::string& column, db::Value value) { ws_->Profile().Set(column, std::move(value)); }

  // Throws std::out_of_range for a name that was never recorded, so a wrong layer name stops the
  // test.
  int Layer(const std::string& name) const { return layer_.at(name); }

  // The first ring creates the object, then the complex polygon gives it all outer rings and
  // holes. The outer list must not be empty, since front() is read from it, and that has to happen
  // before the list is moved.
  int Area(const std::string& name, const std::string& layer, std::vector<HostPolyline> outer,
           std::vector<HostPolyline> holes = {}) {
    HostObject area = host_.MakePolylineObject(name, 1, Layer(layer), 0, 0, outer.front());
    area.SetComplexPolygon(HostComplexPoly(std::move(outer), std::move(holes)));
    return host_.AddObject(area);
  }
  int Text(const std::string& layer, const std::string& text, const HostCoord& at) {
    return host_.AddObject(host_.MakeTextObject(at, text, 0, 1, 1.0, 0.0, "M", Layer(layer)));
  }
  int Point(const std::string& name, const HostCoord& at, const std::string& layer = kPointLayer) {
    return host_.AddObject(host_.MakePointObject(at, name, "", Layer(layer)));
  }
  int Line(const std::string& layer, const HostCoord& a, const HostCoord& b, const std::string& tag = "") {
    HostObject line = host_.MakeLineObject(a, b, Layer(layer), 0, 0.0);
    line.SetTag(tag);
    return host_.AddObject(line);
  }

  // The objects of a layer of the active drawing, in drawing order.
  std::vector<HostObject> ObjectsOn(const std::string& layer, int type = 0) {
    // Asks the host for the index instead of layer_, so it also finds layers made by the code
    // under test. An unknown layer gives an empty list, and type 0 stands for every type.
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

  // Looks for the text anywhere in a line, so a test can give just the part it cares about.
  bool Logged(const std::string& text) const {
    for (const std::string& line : ui_.LogLines()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  // Members are destroyed in reverse order, so the workspace goes before the port, the host and
  // the directory it was built on.
  kroki::testing::TempDir dir_;
  cadhost::CadHost host_;
  app::RecordingUiPort ui_;
  std::string db_path_;
  std::unique_ptr<app::Workspace> ws_;
  std::map<std::string, int> layer_;
};

}  // namespace kroki::sketch::testing
