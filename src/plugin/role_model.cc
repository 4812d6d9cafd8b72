/*
 * Maps the role rows of a profile onto a grid and writes edits straight back. Column 0 is the
 * layer name, the columns after it follow RoleColumns, and the last is the text height; data,
 * headerData, flags and Store all derive their column from that list. Load must have been given an
 * open workspace before edits are taken. An edit passes from setData, which guards and catches, to
 * Store, which writes the database before the row in memory.
 */
#include "plugin/role_model.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "app/workspace.h"

namespace kroki::plugin {

// The list is built once and lives until the program ends, so references to it stay valid. Entry i
// is grid column i + 1: the 21 entries fill columns 1 to 21, the height is column 22 and the grid
// has 23 columns. Adding or moving an entry shifts headers, check boxes and edits together.
const std::vector<RoleColumn>& RoleColumns() {
  namespace li = db::layerinfo;
  static const std::vector<RoleColumn> columns = {
      {li::kAdaAlan, "Ada Alan"},
      {li::kParselAlan, "Parsel Alan"},
      {li::kYapiTescilliAlan, "Y.Tescil Alan"},
      {li::kYapiTescilsizAlan, "Y.Tescilsiz Alan"},
      {li::kYapiYikikAlan, "Y.Yıkık Alan"},
      {li::kMalik, "Malik"},
      {li::kNitelik, "Nitelik"},
      {li::kAdaNo, "Ada No"},
      {li::kParselNo, "Parsel No"},
      {li::kEParselNo, "E Parsel No"},
      {li::kDetayYazi, "Detay"},
      {li::kKrokiLayer, "Ada içi"},
      {li::kDisLayer, "Ada Dışı"},
      {li::kNoktaNo, "Nokta No Üret"},
      {li::kBalastro, "Balastro"},
      {li::kCepheYaz, "Cephe Yaz"},
      {li::kKomsuAlan, "Komşu"},
      {li::kIrtLyr, "İrtifak"},
      {li::kParselListe, "Çakışan Liste"},
      {li::kRoleveKoor, "Rol Koor"},
      {li::kKadastroLayer, "Kadastro"},
  };
  return columns;
}

namespace {
// Column 0 is the layer, then the flags, then the text height.
int HeightColumn() { return static_cast<int>(RoleColumns().size()) + 1; }
}  // namespace

// The workspace is kept for later edits, not just for this read, so it must outlive its use here;
// loading null empties the grid and lets go of it. The reset makes attached views drop their old
// indexes.
void RoleTableModel::Load(app::Workspace* workspace) {
  beginResetModel();
  workspace_ = workspace;
  rows_.clear();
  if (workspace_ != nullptr && workspace_->IsOpen()) {
    rows_ = db::LoadRoleRows(workspace_->Database(), workspace_->ProfileId());
  }
  endResetModel();
}

int RoleTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RoleTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : HeightColumn() + 1; }

// Compares the text of the flags, not the pointers. The row is not checked here; data has done so
// before calling.
bool RoleTableModel::HasFlag(int row, const char* flag) const {
  const std::vector<std::string>& flags = rows_[static_cast<std::size_t>(row)].flags;
  return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

QVariant RoleTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  const db::RoleRow& row = rows_[static_cast<std::size_t>(index.row())];
  const int column = index.column();
  if (column == 0) {
    return role == Qt::DisplayRole ? QVariant(QString::fromStdString(row.layer_name)) : QVariant();
  }
  if (column == HeightColumn()) {
    // The shown text is rounded but EditRole hands out the full number: 2.346 is displayed as 2.35
    // and still edited as 2.346.
    if (role == Qt::DisplayRole) return QString::number(row.yazi_boyu, 'f', 2);
    if (role == Qt::EditRole) return row.yazi_boyu;
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
  }
  // Flag columns answer with a check state and no text, so a view draws just the box.
  if (role == Qt::CheckStateRole) {
    return HasFlag(index.row(), RoleColumns()[static_cast<std::size_t>(column - 1)].flag) ? Qt::Checked : Qt::Unchecked;
  }
  return {};
}

QVariant RoleTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  if (section == 0) return QStringLiteral("Tabaka");
  if (section == HeightColumn()) return QStringLiteral("Yazi Boyu");
  if (section > 0 && section < HeightColumn()) {
    return QString::fromUtf8(RoleColumns()[static_cast<std::size_t>(section - 1)].caption);
  }
  return {};
}

Qt::ItemFlags RoleTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() == HeightColumn()) flags |= Qt::ItemIsEditable;
  if (index.column() > 0 && index.column() < HeightColumn()) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

// An edit is refused without a message when there is no open session or the row is gone; an
// exception from the database is reported through the handler, if one is set. Both return false.
bool RoleTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || workspace_ == nullptr || !workspace_->IsOpen() ||
      index.row() >= static_cast<int>(rows_.size())) {
    return false;
  }
  try {
    return Store(index, value, role);
  } catch (const std::exception& e) {
    // Qt's event handling must not see an exception.
    if (on_error_) on_error_(e.what());
    return false;
  }
}

bool RoleTableModel::Store(const QModelIndex& index, const QVariant& value, int role) {
  db::RoleRow& row = rows_[static_cast<std::size_t>(index.row())];
  const int column = index.column();
  if (column == HeightColumn() && role == Qt::EditRole) {
    bool ok = false;
    // Accepts a decimal comma: "2,5" becomes "2.5". Text with both marks, such as "1.234,5", turns
    // into "1.234.5" and is refused, as is empty text, before anything is written.
    const double height = value.toString().replace(',', '.').toDouble(&ok);
    if (!ok) return false;
    // The database comes first: if this throws, the row in memory still holds the old height. The
    // flag branch keeps the same order.
    db::EditRoleRow(workspace_->Database(), workspace_->ProfileId(), row.layer_name, {}, height);
    row.yazi_boyu = height;
  } else if (column > 0 && column < HeightColumn() && role == Qt::CheckStateRole) {
    const char* flag = RoleColumns()[static_cast<std::size_t>(column - 1)].flag;
    const bool on = value.toInt() == Qt::Checked;
    db::EditRoleRow(workspace_->Database(), workspace_->ProfileId(), row.layer_name, {{flag, on}}, std::nullopt);
    // Erasing before adding keeps a flag from being listed twice when a ticked box is ticked
    // again, and unticking removes it wherever it stands.
    std::erase(row.flags, std::string(flag));
    if (on) row.flags.push_back(flag);
  } else {
    return false;
  }
  // Reached after a stored edit alone; refused edits return earlier, so views are not told of a
  // change that did not happen.
  emit dataChanged(index, index);
  return true;
}

}  // namespace kroki::plugin
