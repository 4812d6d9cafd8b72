// The window's lists: filling them from the session, the page change, the
// shared context menu, zooming to a row's object and opening a sketch of
// the sketch list.
#include <exception>
#include <filesystem>

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>

#include "db/names.h"
#include "db/queries.h"
#include "host/host_app.h"
#include "plugin/neighbour_names_model.h"
#include "plugin/project_path.h"
#include "plugin/row_model.h"
#include "plugin/tform1.h"
#include "plugin/window_ui_port.h"
#include "sketch/sketch_list.h"
#include "sketch/sketch_run.h"
#include "texts/turkish.h"

namespace kroki::plugin {
namespace {

// The grid names by export target, as the window's property
// "exportTarget" shows the list that "Excele Gönder" exports.
const char* GridName(app::ExportTarget target) {
  switch (target) {
    case app::ExportTarget::kOverlappingObjects:
      return "cxGrid7";
    case app::ExportTarget::kPointChecks:
      return "cxGrid6";
    case app::ExportTarget::kOverlappingParcels:
      return "cxGrid5";
    case app::ExportTarget::kAreaCheck:
      return "cxGrid4";
    case app::ExportTarget::kPointList:
      return "cxGridKoor";
    case app::ExportTarget::kNeighbourNames:
      return "cxGrid9";
    case app::ExportTarget::kNone:
      break;
  }
  return "";
}

}  // namespace

void TForm1::LoadProfileWidgets() {
  for (const auto& load : profile_loaders_) load();
}

void TForm1::RefreshLists() {
  if (!workspace_->IsOpen()) return;
  db::Database& database = workspace_->Database();
  // A list that cannot be read stays empty; the others are still shown.
  const auto load = [this](RowTableModel* model, auto&& statement, std::vector<std::string> hidden = {}) {
    try {
      model->Load(statement(), hidden);
    } catch (const std::exception& e) {
      model->Clear();
      ui_->Log(texts::Turkish(e.what()).toStdString());
    }
  };
  load(area_list_, [&] { return db::QrAlanKontrol(database); });
  load(overlap_list_, [&] { return db::AKontrolList(database); }, {"PARSEL1Pos"});
  load(point_check_list_, [&] { return db::NKontrolList(database); }, {"PARSEL1Pos"});
  load(sheet_list_, [&] { return db::QuKume(database); });
  load(point_list_, [&] { return db::ParselNokta(database); });
  try {
    neighbour_list_->Load(&database);
  } catch (const std::exception& e) {
    neighbour_list_->Load(nullptr);
    ui_->Log(texts::Turkish(e.what()).toStdString());
  }
  load(object_list_, [&] { return db::ParselCakisan(database); }, {"PARSELPos"});
  load(owner_list_, [&] { return db::Smalik(database); });
}

void TForm1::RefreshBlockList() {
  const QSignalBlocker block(blocks_);
  blocks_->clear();
  for (const app::BlockItem& item : workspace_->adalistbox().Items()) {
    auto* entry = new QListWidgetItem(QString::fromStdString(item.text), blocks_);
    entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    entry->setCheckState(item.checked ? Qt::Checked : Qt::Unchecked);
  }
}

void TForm1::OnActiveDrawingChanged() {
  // During a command the sketches come and go; its end refreshes the lists.
  if (running_ || closed_ || !workspace_->IsOpen()) return;
  RefreshLists();
}

void TForm1::RefreshSketchList() {
  sketches_->clear();
  sketch_folder_.clear();
  if (!workspace_->IsOpen()) return;
  // The sketches of the project: ".ncz" files of the output folder whose
  // names begin with the list prefix.
  const std::string prefix = BesideDatabase(workspace_->Profile().KayitYeri(), workspace_->Database().Path());
  if (prefix.empty()) return;
  sketch_folder_ = sketch::OutputFolderOf(prefix);
  for (const std::string& name : sketch::ListSketchFiles(sketch_folder_, sketch_prefix_)) {
    sketches_->addItem(QString::fromStdString(name));
  }
  sketches_->setToolTip(QString::fromStdString(sketch_folder_));
}

void TForm1::OnSketchOpen(QListWidgetItem* item) {
  if (item == nullptr || running_ || sketch_folder_.empty()) return;
  const std::string path = (std::filesystem::path(sketch_folder_) / item->text().toStdString()).string();
  try {
    host_.OpenDrawing(path, 1, -1);
  } catch (const std::exception& e) {
    // A file deleted since the list was shown ends here; the window stays
    // usable.
    ShowError(e.what());
  }
}

void TForm1::OnPageChanging(int /*next*/) {
  // Leaving or showing the sketch list refreshes it (refreshing it on
  // every change does both); every change shows the sheet list and the
  // point list as the database holds them now.
  if (running_) return;
  RefreshSketchList();
  RefreshLists();
}

void TForm1::OnListMenu(QTableView* grid, app::ExportTarget target, const QPoint& position) {
  // The list the menu opens on is the one "Excele Gönder" exports.
  workspace_->SetExportTarget(target);
  setProperty("exportTarget", QString::fromUtf8(GridName(target)));
  list_menu_->popup(grid->viewport()->mapToGlobal(position));
}

void TForm1::OnZoom(QTableView* grid, const char* field) {
  const QModelIndex current = grid->currentIndex();
  if (!current.isValid()) return;
  auto* model = static_cast<RowTableModel*>(grid->model());
  const db::Value value = model->Value(current.row(), field);
  const auto* index = std::get_if<std::int64_t>(&value);
  if (index == nullptr) return;
  try {
    workspace_->ZoomToObject(static_cast<int>(*index));
  } catch (const std::exception& e) {
    // A zoom to an index that holds no object any more ends here; the
    // window stays usable.
    ShowError(e.what());
  }
}

}  // namespace kroki::plugin
