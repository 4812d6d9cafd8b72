// ProfileTableModel: the profile grid of the "Tabaka Ayarları" page, the
// rows of FIRMA with the columns of that page. Rows are edited, never
// added or deleted; an edit of the current profile's row is stored at once
// (the grid stores its own edits). Other profiles are shown read-only: the
// session works with one profile.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QAbstractTableModel>

#include "db/profile.h"

namespace kroki::app {
class Workspace;
}

namespace kroki::plugin {

struct ProfileColumn {
  const char* column;
  const char* caption;
};

// The FIRMA columns of the profile grid, in the grid's order.
const std::vector<ProfileColumn>& ProfileGridColumns();

class ProfileTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit ProfileTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  void Load(app::Workspace* workspace);
  // The row of the session's current profile (-1 when none).
  int CurrentRow() const;
  void SetErrorHandler(std::function<void(const std::string&)> on_error) { on_error_ = std::move(on_error); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

 private:
  const db::Profile& Row(int row) const;

  app::Workspace* workspace_ = nullptr;
  std::vector<db::Profile> others_;  // read-only copies, in ID order; the current one is the session's
  std::vector<std::int64_t> ids_;
  std::function<void(const std::string&)> on_error_;
};

}  // namespace kroki::plugin
