#include "sketch/edit_sketch.h"

#include <exception>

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

// The steps of sketch editing that come before the clean-up and draw
// nothing yet: the frontage dimensions and the point names. They keep
// their place in the order, so that the passes after them see the sketch
// as they will once these are drawn.
void WriteFrontages(app::Workspace&, const std::string& /*block*/, double /*rotation*/) {}
void NameBoundaryPoints(app::Workspace&, const std::string& /*block*/, double /*rotation*/) {}

}  // namespace

SheetParcelList EditSketch(app::Workspace& workspace, const std::string& block, double rotation) {
  app::UiPort& ui = workspace.Ui();
  BusyCursor busy(ui);
  SheetParcelList sheet_parcels;
  try {
    workspace.ResolveRoles();
    if (WantsFrontages(workspace)) WriteFrontages(workspace, block, rotation);
    NameBoundaryPoints(workspace, block, rotation);
    DeleteStrayLines(workspace, block);
    CollectSheetParcels(workspace, block, sheet_parcels);
    LabelParcelInformation(workspace, block, rotation);
    ClearNeighbourParcels(workspace, block, rotation);
    ClearNeighbourBlocks(workspace, rotation);
    AddBuildingNames(workspace, rotation);
    AddNeighbourNames(workspace, rotation);
    ReplaceNeighbourNames(workspace);
  } catch (const std::exception& e) {
    ui.Error(std::string(kEditFailed) + e.what());
  }
  return sheet_parcels;
}

}  // namespace kroki::sketch
