// RowTableModel: a read-only table of rows read from the project database
// (a statement run to its end), for the check lists and the other lists of
// the tool window. The rows are copies: the model does not keep the
// statement open.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QString>
#include <QVariant>

#include "db/database.h"

namespace kroki::plugin {

// One column of a list: its caption and the statement's column it shows.
struct ListColumn {
  QString caption;
  std::string field;
};

class RowTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit RowTableModel(std::vector<ListColumn> columns, QObject* parent = nullptr);

  // Replaces the rows by those of the statement. Besides the shown
  // columns, the fields named in `hidden` are kept for Value (e.g. a
  // drawing index for zooming).
  void Load(db::Statement statement, const std::vector<std::string>& hidden = {});
  void Clear();

  // A row is shown in red when this says so.
  void SetRedRow(std::function<bool(const RowTableModel&, int row)> red) { red_row_ = std::move(red); }

  // The value of a shown or hidden field of a row (an empty value when the
  // field is unknown).
  db::Value Value(int row, const std::string& field) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  std::vector<ListColumn> columns_;
  std::vector<std::string> fields_;  // shown columns, then hidden ones
  std::vector<std::vector<db::Value>> rows_;
  std::function<bool(const RowTableModel&, int)> red_row_;
};

// The text of a value as the lists show it: numbers with two decimals,
// whole numbers as they are.
QString DisplayText(const db::Value& value);

}  // namespace kroki::plugin
