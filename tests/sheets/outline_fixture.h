// A small project for the sheet-outline and numbering tests: blocks of
// square parcels in a row, their parcel numbers written inside them, read
// into a real project database, and working outlines on "PARSELYDK" as
// the division leaves them.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ui_port.h"
#include "app/workspace.h"
#include "cadhost/cad_host.h"
#include "db/database.h"
#include "db/roles.h"
#include "db/schema.h"
#include "host/host_app.h"
#include "reading/read_drawing.h"
#include "sheets/sheet_layers.h"
#include "test_support.h"

namespace kroki::sheets {

class OutlineFixture : public ::testing::Test {
 protected:
  // Projected coordinates of the drawing's origin (northing, easting).
  static constexpr double kX = 4500000.0;
  static constexpr double kY = 500000.0;
  static constexpr double kSide = 10.0;  // parcel squares, metres

  void SetUp() override {
    host_.NewDocument();
    host::HostLayers& layers = host_.Layers();
    block_layer_ = layers.AddLayer("ADA", 1);
    parcel_layer_ = layers.AddLayer("PARSEL", 3);
    number_layer_ = layers.AddLayer("PARSELNO", 2);
    db_path_ = dir_.File("proje.kdb");
    db::CreateProjectDatabase(db_path_, "");
    db::Database database(db_path_, "");
    const auto role = [&](const char* layer, const char* flag) {
      db::EditRoleRow(database, 1, layer, {{flag, true}}, 1.5);
    };
    role("ADA", "ADA_ALAN");
    role("PARSEL", "PARSEL_ALAN");
    role("PARSELNO", "PARSELNO");
  }

  // A square of kSide metres, row `row` and column `column` of the grid.
  static host::HostPolyline Square(double row, double column, double rows = 1, double columns = 1) {
    const double x = kX + row * kSide, y = kY + column * kSide;
    const double h = rows * kSide, w = columns * kSide;
    return host::HostPolyline(
        {host::HostCoord(x, y), host::HostCoord(x, y + w), host::HostCoord(x + h, y + w), host::HostCoord(x + h, y)},
        true);
  }
  static host::HostCoord Centre(double row, double column) {
    return host::HostCoord(kX + (row + 0.5) * kSide, kY + (column + 0.5) * kSide);
  }

  int Area(const std::string& name, int layer, const host::HostPolyline& ring) {
    return host_.AddObject(host_.MakePolylineObject(name, 1, layer, 0, 0.0, ring));
  }
  int NumberText(const std::string& text, const host::HostCoord& at) {
    return host_.AddObject(host_.MakeTextObject(at, text, 0, 1, 1.5, 0.0, "M", number_layer_));
  }

  // Block `block` in grid row `row`: one parcel per number, column after
  // column, each with its number written in its middle.
  void DrawBlock(const std::string& block, int row, const std::vector<std::string>& parcels) {
    Area(block, block_layer_, Square(row, 0, 1, static_cast<double>(parcels.size())));
    for (std::size_t i = 0; i < parcels.size(); ++i) {
      const double column = static_cast<double>(i);
      Area(block + "/" + parcels[i], parcel_layer_, Square(row, column));
      NumberText(parcels[i], Centre(row, column));
      columns_[block + "/" + parcels[i]] = {row, column};
    }
  }

  // The working copy of a parcel on "PARSELYDK", as the division makes it.
  int WorkingCopy(const std::string& parcel) {
    const int layer = host_.Layers().AddLayer(kWorkLayer, 3);
    const auto [row, column] = columns_.at(parcel);
    return Area(parcel, layer, Square(row, column));
  }

  // An outline on "PARSELKUME" over the given grid cells, drawn by hand.
  int SheetOutline(const std::string& name, const std::string& key, const host::HostPolyline& ring) {
    const int layer = host_.Layers().AddLayer(kSheetLayer, 10);
    host::HostObject outline = host_.MakePolylineObject(name, 1, layer, 0, 5.0, ring);
    outline.SetGisKey(key);
    return host_.AddObject(outline);
  }

  // Opens the session and reads the drawing into the database.
  app::Workspace& OpenAndRead() {
    workspace_ = std::make_unique<app::Workspace>(host_, ui_, db_path_, app::Secret());
    EXPECT_TRUE(workspace_->Open()) << (ui_.Errors().empty() ? "" : ui_.Errors().back());
    reading::ReadDrawing(*workspace_);
    return *workspace_;
  }

  // Makes `head` the head of a sheet with the given members (krkno).
  void JoinSheet(const std::string& head, const std::vector<std::string>& members) {
    db::Statement join = workspace_->Database().Prepare("UPDATE ParselGeo SET krkno = ?1 WHERE ADI = ?2");
    for (const std::string& member : members) {
      join.BindAll(head, member);
      join.Run();
    }
  }

  // The objects of a layer by drawing index.
  std::map<int, host::HostObject> ObjectsOn(const std::string& layer) {
    std::map<int, host::HostObject> objects;
    host::HostObject object;
    host::HostScan scan = host_.BeginScan(std::nullopt, host::HostEnumSet{host_.Layers().IndexOf(layer)}, {});
    while (scan.NextObject(object)) objects[scan.CurrentIndex()] = object;
    return objects;
  }

  // Log lines written since `from` lines.
  std::vector<std::string> LogSince(std::size_t from) const {
    return {ui_.LogLines().begin() + static_cast<long>(from), ui_.LogLines().end()};
  }

  kroki::testing::TempDir dir_;
  cadhost::CadHost host_;
  app::RecordingUiPort ui_;
  std::string db_path_;
  std::unique_ptr<app::Workspace> workspace_;
  int block_layer_ = 0, parcel_layer_ = 0, number_layer_ = 0;
  std::map<std::string, std::pair<double, double>> columns_;  // parcel name -> grid row, column
};

}  // namespace kroki::sheets
