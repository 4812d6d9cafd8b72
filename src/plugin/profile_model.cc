/*
 * Shows the stored profiles as grid rows, of which only the session's current one can be edited.
 * Load reads the IDs and copies of the other profiles, while the current one is read live from the
 * workspace, so Row has to map a grid row onto one of two sources. An edit goes into the
 * workspace's profile and is saved at once. The mapping holds only while the current profile stays
 * the same, so Load must run again after a switch.
 */
#include "plugin/profile_model.h"

#include <exception>

#include "app/workspace.h"
#include "plugin/row_model.h"

namespace kroki::plugin {

// The position in this list is the model's column number. ID must stay first, because flags and
// setData lock column 0.
const std::vector<ProfileColumn>& ProfileGridColumns() {
  static const std::vector<ProfileColumn> columns = {
      {"ID", "ID"},
      {"PROJE_ADI", "Proje Adı"},
      {"IL", "İl"},
      {"ILCE", "İlçe"},
      {"MAHALLE", "Mahalle"},
      {"SORUMLU_MUH", "Sorumlu"},
      {"HAZIRLAYAN_MUH", "Hazırlayan"},
      {"MUHTAR", "Muhtar"},
      {"KADASTRO_TKN", "Teknisyen"},
      {"KADASTRO_KONTROL", "Kontrol"},
      {"TERSIMAT_YAPAN", "Tersimat"},
      {"KONTROLMUH", "Kontrol Müh."},
      {"KONTROLFEN", "Kontrol Fen"},
      {"KONTROLTKN", "Kontrol Tekn."},
      {"BKISI1", "Bilirkişi 1"},
      {"BKISI2", "Bilirkişi 2"},
      {"BKISI3", "Bilirkişi 3"},
      {"TARIH", "Ölç Tarihi"},
      {"SINIRTARIH", "Snr Tarih"},
      {"TARIH_IMZA", "İmza Tarihi"},
      {"TARIH_KONTROL", "Kontrol Tarihi"},
      {"MERKEZ_X", "Merkez X"},
      {"MERKEZ_Y", "Merkez Y"},
  };
  return columns;
}

void ProfileTableModel::Load(app::Workspace* workspace) {
  beginResetModel();
  workspace_ = workspace;
  ids_.clear();
  others_.clear();
  if (workspace_ != nullptr && workspace_->IsOpen()) {
    ids_ = db::ProfileIds(workspace_->Database());
    for (std::int64_t id : ids_) {
      // Leaving out the current profile makes others_ one shorter than ids_ when that profile is
      // in the list; Row relies on this.
      if (id != workspace_->ProfileId()) others_.push_back(db::Profile::Load(workspace_->Database(), id));
    }
  }
  endResetModel();
}

int ProfileTableModel::CurrentRow() const {
  if (workspace_ == nullptr || !workspace_->IsOpen()) return -1;
  for (std::size_t i = 0; i < ids_.size(); ++i) {
    if (ids_[i] == workspace_->ProfileId()) return static_cast<int>(i);
  }
  return -1;
}

const db::Profile& ProfileTableModel::Row(int row) const {
  if (row == CurrentRow()) return workspace_->Profile();
  // Rows after the current one shift down by one. With IDs 1, 2, 3, 4 and 2 current, others_ holds
  // 1, 3, 4, so grid row 3 reads index 2. Without a current row the number is used as it is.
  int other = row > CurrentRow() && CurrentRow() >= 0 ? row - 1 : row;
  return others_[static_cast<std::size_t>(other)];
}

int ProfileTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(ids_.size());
}

int ProfileTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(ProfileGridColumns().size());
}

QVariant ProfileTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  const db::Profile& profile = Row(index.row());
  const char* column = ProfileGridColumns()[static_cast<std::size_t>(index.column())].column;
  // A column the profile does not have shows as an empty cell.
  if (!profile.Has(column)) return {};
  return DisplayText(profile.Get(column));
}

QVariant ProfileTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  if (section < 0 || section >= columnCount()) return {};
  return QString::fromUtf8(ProfileGridColumns()[static_cast<std::size_t>(section)].caption);
}

Qt::ItemFlags ProfileTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // The key is never edited.
  if (index.row() == CurrentRow() && index.column() > 0) flags |= Qt::ItemIsEditable;
  return flags;
}

bool ProfileTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Repeats the limits set in flags, since setData can also be called without a view. CurrentRow
  // is -1 when no session is open, which no valid index matches, so workspace_ can be used below.
  if (!index.isValid() || role != Qt::EditRole || index.row() != CurrentRow() || index.column() == 0) return false;
  const char* column = ProfileGridColumns()[static_cast<std::size_t>(index.column())].column;
  try {
    // This changes the session's own profile before it is saved, so a failure in either call is
    // undone by reloading the profile.
    workspace_->Profile().SetFromText(column, value.toString().toStdString());
    workspace_->SaveProfile();
  } catch (const std::exception& e) {
    // Qt's event handling must not see an exception; the value stays.
    workspace_->ReloadProfile();
    if (on_error_) on_error_(e.what());
    return false;
  }
  emit dataChanged(index, index);
  return true;
}

}  // namespace kroki::plugin
