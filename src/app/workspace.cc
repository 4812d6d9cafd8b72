/*
 * Runs a working session over a drawing and its project database. OpenOrThrow goes from connection
 * to table probes, profile, roles and block list in that order, because the roles are looked up by
 * profile id and the block list is read through the roles. database_ and profile_ together make
 * the open state: Close resets both, and the accessors that hand them out pass RequireOpen first.
 */
#include "app/workspace.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include "db/names.h"
#include "db/project.h"
#include "db/queries.h"
#include "host/host_app.h"

namespace kroki::app {

// --- BlockChecklist ----------------------------------------------------------

void BlockChecklist::Fill(std::vector<std::string> texts) {
  // Duplicates stay as separate items; the stable sort keeps texts that compare equal in the order
  // they came.
  std::stable_sort(texts.begin(), texts.end(), db::BlockNameLess);
  items_.clear();
  items_.reserve(texts.size());
  for (std::string& text : texts) items_.push_back({std::move(text), false});
}

// Goes on past the first match, since Fill keeps duplicates: with items 12, 12 and 13, Check("12")
// returns 2.
int BlockChecklist::Check(const std::string& text, bool checked) {
  int count = 0;
  for (BlockItem& item : items_) {
    if (item.text == text) {
      item.checked = checked;
      ++count;
    }
  }
  return count;
}

int BlockChecklist::Check(const std::vector<std::string>& texts, bool checked) {
  int count = 0;
  for (const std::string& text : texts) count += Check(text, checked);
  return count;
}

void BlockChecklist::CheckAll(bool checked) {
  for (BlockItem& item : items_) item.checked = checked;
}

void BlockChecklist::SetChecked(int index, bool checked) {
  // Tested while still signed: cast to size_t, -1 would become a huge index. An empty list rejects
  // any index.
  if (index < 0 || index >= Count()) {
    throw std::out_of_range("block list: no item " + std::to_string(index) + " (" + std::to_string(Count()) +
                            " items)");
  }
  items_[static_cast<std::size_t>(index)].checked = checked;
}

std::vector<std::string> BlockChecklist::Checked() const {
  std::vector<std::string> texts;
  for (const BlockItem& item : items_) {
    if (item.checked) texts.push_back(item.text);
  }
  return texts;
}

// --- Workspace ---------------------------------------------------------------

Workspace::Workspace(host::HostApp& host, UiPort& ui, std::string database_path, Secret password, DatabaseAccess access)
    : host_(host), ui_(&ui), password_(std::move(password)), access_(access) {
  window_.editDbName = std::move(database_path);
}

Workspace::Workspace(host::HostApp& host, UiPort& ui, const Workspace& from, std::unique_ptr<db::Database> database)
    : host_(host),
      ui_(&ui),
      access_(from.access_),
      requested_profile_(from.requested_profile_),
      database_(std::move(database)),
      profile_(from.profile_),
      profile_id_(from.profile_id_),
      roles_(from.roles_),
      blocks_(from.blocks_),
      window_(from.window_),
      current_block_(from.current_block_),
      drawing_read_(from.drawing_read_),
      export_target_(from.export_target_) {
  // A closed source session has an empty profile_, so copying one fails here too. password_ is not
  // copied; the copy works on the connection it was given.
  if (!database_ || !profile_) throw std::logic_error("a copy of a session needs an open session and a database");
}

Workspace::~Workspace() = default;

std::unique_ptr<db::Database> Workspace::CopyDatabaseInMemory() {
  auto copy = std::make_unique<db::Database>(":memory:", "", db::OpenMode::kCreate);
  db::CopyDatabaseRows(Database(), *copy);
  return copy;
}

bool Workspace::Open() {
  try {
    OpenOrThrow();
    return true;
  } catch (const WorkspaceOpenError& e) {
    ui_->Error(e.what());
    return false;
  }
}

void Workspace::OpenOrThrow() {
  try {
    // The old connection goes first: database_ is assigned after the open call below returns, so
    // both would otherwise be open at once.
    Close();
    if (access_ == DatabaseAccess::kReadOnly) {
      database_ = db::OpenProjectReadOnly(window_.editDbName, password_.Reveal());
    } else {
      database_ = db::OpenProject(window_.editDbName, password_.Reveal(),
                                  [this](const std::string& message) { ui_->Information(message); });
    }
    // The tables and lists the window shows; preparing each proves that
    // it is there and readable.
    database_->Prepare(std::string("SELECT * FROM ") + db::table::kFirma + " LIMIT 0");
    database_->Prepare(std::string("SELECT * FROM ") + db::table::kLayerInfo + " LIMIT 0");
    database_->Prepare(std::string("SELECT * FROM ") + db::table::kAda + " LIMIT 0");
    db::Smalik(*database_);
    db::AKontrolList(*database_);
    db::QrAlanKontrol(*database_);
    db::NKontrolList(*database_);
    db::QuKume(*database_);
    database_->Prepare(std::string("SELECT * FROM ") + db::table::kListeKomsuAd + " LIMIT 0");

    profile_id_ = db::ChooseProfile(*database_, requested_profile_);
    profile_ = db::Profile::Load(*database_, profile_id_);
    if (access_ == DatabaseAccess::kReadWrite) db::SetCurrentProfile(*database_, profile_id_);

    ResolveRoles();
    FillBlockList();
  } catch (const std::exception& e) {
    // The failure can come after database_ is set, for example in ResolveRoles; without this,
    // IsOpen() would report a half-opened session as open.
    Close();
    throw WorkspaceOpenError(std::string(kOpenErrorPrefix) + e.what());
  }
}

// May run on a session already closed, as it does at the start of a first open. profile_id_, the
// block list, the window state and the current block keep their last values.
void Workspace::Close() {
  roles_.SketchLayerSet.Clear();
  roles_.OutsideLayerSet.Clear();
  roles_.PointNoLayerSet.Clear();
  roles_.BalastroLayerSet.Clear();
  roles_.DetailTextLayerSet.Clear();
  roles_.FrontageLayerSet.Clear();
  roles_.NeighbourLayerSet.Clear();
  roles_.EasementLayerSet.Clear();
  profile_.reset();
  database_.reset();
  drawing_read_ = false;
}

// Testing database_ also covers profile_: a completed open sets both, a failed one resets both,
// and the copying constructor refuses a session lacking either.
void Workspace::RequireOpen() const {
  if (!database_) throw std::logic_error("the project database is not open");
}

db::Database& Workspace::Database() {
  RequireOpen();
  return *database_;
}

db::Profile& Workspace::Profile() {
  RequireOpen();
  return *profile_;
}

void Workspace::SaveProfile() {
  RequireOpen();
  db::SaveProfile(*database_, *profile_);
}

void Workspace::ReloadProfile() {
  RequireOpen();
  profile_ = db::Profile::Load(*database_, profile_id_);
}

void Workspace::ResolveRoles() {
  RequireOpen();
  db::ResolveRoles(*database_, profile_id_, host_, roles_,
                   [this](const std::string& message) { ui_->Information(message); });
}

// Uses the drawing and roles_, not the database, so it has no open check. Fill replaces the items,
// so ticks are lost, also after UpdateLayers.
void Workspace::FillBlockList() { blocks_.Fill(db::BlockNames(host_, roles_)); }

db::LayerUpdateResult Workspace::UpdateLayers() {
  RequireOpen();
  db::LayerUpdateResult result = db::UpdateRoleRows(*database_, profile_id_, host_.Layers());
  FillBlockList();
  return result;
}

bool Workspace::DeleteAllRoles() {
  RequireOpen();
  if (!ui_->Confirm(kDeleteAllQuestion)) return false;
  // Deletes the stored rows; roles_ and the block list in memory stay as they were until they are
  // resolved and filled again.
  db::DeleteRoleRows(*database_, profile_id_);
  return true;
}

void Workspace::ZoomToObject(int index) {
  const host::HostObject object = host_.ReadObject(index);
  host::HostWorldType extent = host_.ObjectExtent(object);
  // Corners at X 1000 and 1200, Y 500 and 550 give dx = 20 and dy = 5. An extent without size
  // gives 0 for both and is not widened.
  const double dx = (extent.UpperCorner().X() - extent.LowerCorner().X()) / 10.0;
  const double dy = (extent.UpperCorner().Y() - extent.LowerCorner().Y()) / 10.0;
  extent.Grow(dy, dx);
  host_.ZoomWindow(extent, -1);
  host_.HighlightObject(index, 4);
}

}  // namespace kroki::app
