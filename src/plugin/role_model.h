// RoleTableModel: the layer-role grid of the "Tabaka Ayarları" page, the
// LAYERINFO rows of the current profile. Flags are check boxes and the
// text height a number, both edited in place and stored at once (the grid
// stores its own edits); layer names are not edited here ("Güncelle"
// brings the drawing's layers in).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QString>

#include "db/roles.h"

namespace kroki::app {
class Workspace;
}

namespace kroki::plugin {

// A flag column of the grid: the flag and its caption.
struct RoleColumn {
  const char* flag;
  const char* caption;
};

// The flags the grid shows, in the grid's order ("ALAN_AL", "YAPI_HAT"
// and "FONT" are hidden columns).
const std::vector<RoleColumn>& RoleColumns();

class RoleTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit RoleTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  // Reads the role rows of the session's current profile (none when the
  // session is closed).
  void Load(app::Workspace* workspace);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Stores the edit in the database; a failure goes to the error handler
  // and leaves the row as it was.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  void SetErrorHandler(std::function<void(const std::string&)> on_error) { on_error_ = std::move(on_error); }

 private:
  bool Store(const QModelIndex& index, const QVariant& value, int role);
  bool HasFlag(int row, const char* flag) const;

  app::Workspace* workspace_ = nullptr;
  std::vector<db::RoleRow> rows_;
  std::function<void(const std::string&)> on_error_;
};

}  // namespace kroki::plugin
