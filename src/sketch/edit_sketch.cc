#include "sketch/edit_sketch.h"

#include <exception>
#include <utility>

#include "db/roles.h"
#include "sketch/block_number.h"
#include "sketch/frontages.h"
#include "sketch/point_names.h"
#include "sketch/sketch_cleanup.h"
#include "sketch/sketch_labels.h"
#include "sketch/sketch_names.h"

namespace kroki::sketch {

namespace {

constexpr const char* kEditFailed = "Parsel Bilgilerini Alma esnasında hata oluştu..";

// The busy cursor for as long as the editing runs, on every path.
class BusyCursor {
 public:
  explicit BusyCursor(app::UiPort& ui) : ui_(ui) {
    ui_.SetBusy(true);
    ui_.ProcessEvents();
  }
  ~BusyCursor() { ui_.SetBusy(false); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  app::UiPort& ui_;
};

// Whether the sketch gets frontage dimensions: the setting Cephe, or a
// layer of the role CepheYaz in the sketch.
bool WantsFrontages(app::Workspace& workspace) {
  return workspace.Profile().Flag(setting::kCephe) || !workspace.Roles().FrontageLayerSet.Empty();
}

// The role variables resolved against the project drawing, put back when
// the editing ends: editing resolves them against the sketch, whose layer
// indices mean nothing in the project drawing the next sheet selects from.
class ProjectRoles {
 public:
  explicit ProjectRoles(app::Workspace& workspace) : workspace_(workspace), saved_(workspace.Roles()) {}
  ~ProjectRoles() { workspace_.Roles() = std::move(saved_); }
  ProjectRoles(const ProjectRoles&) = delete;
  ProjectRoles& operator=(const ProjectRoles&) = delete;

 private:
  app::Workspace& workspace_;
  db::RoleVariables saved_;
};

}  // namespace

SheetParcelList EditSketch(app::Workspace& workspace, const std::string& block, double rotation) {
  app::UiPort& ui = workspace.Ui();
  BusyCursor busy(ui);
  ProjectRoles project_roles(workspace);
  SheetParcelList sheet_parcels;
  try {
    workspace.ResolveRoles();
    std::vector<FrontagePlace> frontages;
    if (WantsFrontages(workspace)) frontages = WriteFrontages(workspace, workspace.Roles());
    const std::vector<PointNamePlace> names = NameBoundaryPoints(workspace, workspace.Roles(), block, rotation);
    DeleteStrayLines(workspace, block);
    CollectSheetParcels(workspace, block, sheet_parcels);
    LabelParcelInformation(workspace, block, rotation);
    ClearNeighbourParcels(workspace, block, rotation);
    ClearNeighbourBlocks(workspace, rotation);
    AddBuildingNames(workspace, rotation);
    AddNeighbourNames(workspace, rotation);
    ReplaceNeighbourNames(workspace);
    // Frontages and point names keep clear of the texts written after
    // them, the names last: they have the most places to go.
    SettleFrontages(workspace, frontages);
    SettlePointNames(workspace, names);
    // Last, when every other text stands where it will be printed.
    FreeBlockNumber(workspace);
  } catch (const std::exception& e) {
    ui.Error(std::string(kEditFailed) + e.what());
  }
  return sheet_parcels;
}

}  // namespace kroki::sketch
