/*
 * Copies the result of a statement into memory and serves it to views as text, alignment and
 * colour. Load fixes the layout: a stored row holds its values in the order of fields_, the shown
 * columns first and the hidden ones behind them. Because of that order data can use a view's
 * column as an index directly, while Value searches by name and reaches the hidden fields too.
 */
#include "plugin/row_model.h"

#include <QBrush>
#include <QColor>

namespace kroki::plugin {

RowTableModel::RowTableModel(std::vector<ListColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {
  for (const ListColumn& column : columns_) fields_.push_back(column.field);
}

void RowTableModel::Load(db::Statement statement, const std::vector<std::string>& hidden) {
  beginResetModel();
  // Cuts off the hidden fields of an earlier Load, which would otherwise pile up. With two columns
  // and one hidden field, fields_ has three entries and the hidden value is at index 2, beyond
  // what columnCount reports.
  fields_.resize(columns_.size());
  for (const std::string& field : hidden) fields_.push_back(field);
  rows_.clear();
  std::vector<int> positions;
  // The names are resolved once, before stepping, so reading a row costs no search by name.
  for (const std::string& field : fields_) positions.push_back(statement.ColumnIndex(field));
  while (statement.Step()) {
    std::vector<db::Value> row;
    row.reserve(positions.size());
    for (int position : positions) row.push_back(statement.Get(position));
    rows_.push_back(std::move(row));
  }
  endResetModel();
}

void RowTableModel::Clear() {
  beginResetModel();
  rows_.clear();
  endResetModel();
}

// Names match without regard to ASCII case, and the first match wins, so a shown column comes
// before a hidden field of the same name. A row out of range gives an empty value, as after Clear.
db::Value RowTableModel::Value(int row, const std::string& field) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (db::AsciiLower(fields_[i]) == db::AsciiLower(field)) return rows_[static_cast<std::size_t>(row)][i];
  }
  return {};
}

int RowTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RowTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant RowTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()) ||
      index.column() >= static_cast<int>(columns_.size())) {
    return {};
  }
  const db::Value& value = rows_[static_cast<std::size_t>(index.row())][static_cast<std::size_t>(index.column())];
  switch (role) {
    case Qt::DisplayRole:
      return DisplayText(value);
    case Qt::TextAlignmentRole:
      if (std::holds_alternative<std::int64_t>(value) || std::holds_alternative<double>(value)) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
      }
      return {};
    case Qt::ForegroundRole:
      // The test receives the model itself, so it can judge a row by Value, hidden fields
      // included. It runs whenever a view asks for a cell's colour, and so should be quick.
      if (red_row_ && red_row_(*this, index.row())) return QBrush(QColor(Qt::red));
      return {};
    default:
      return {};
  }
}

QVariant RowTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) {
    if (section >= 0 && section < static_cast<int>(columns_.size()))
      return columns_[static_cast<std::size_t>(section)].caption;
    return {};
  }
  return section + 1;
}

// The stored type decides, not the amount: the integer 3 gives "3" and the real 3.0 gives "3.00".
// A value of another kind, such as an empty one, gives empty text.
QString DisplayText(const db::Value& value) {
  if (const auto* integer = std::get_if<std::int64_t>(&value)) return QString::number(*integer);
  if (const auto* real = std::get_if<double>(&value)) return QString::number(*real, 'f', 2);
  if (const auto* text = std::get_if<std::string>(&value)) return QString::fromStdString(*text);
  return {};
}

}  // namespace kroki::plugin
