/*
 * Keeps a copy of the neighbour-name table in rows_ and writes each edit through to the database
 * as it happens. Load fills the copy; setData hands an edit to Store, which runs its statement
 * first and changes the copy afterwards, and DeleteRow likewise removes the record before the row.
 * A failed edit or deletion therefore leaves the copy as it was and goes to the error handler. The
 * rowid in each row ties it to its record.
 */
#include "plugin/neighbour_names_model.h"

#include <exception>

#include "db/database.h"
#include "db/names.h"

namespace kroki::plugin {
namespace {

namespace column = db::listekomsuad;
const std::string kTable = db::table::kListeKomsuAd;

}  // namespace

void NeighbourNamesModel::Load(db::Database* database) {
  beginResetModel();
  database_ = database;
  rows_.clear();
  if (database_ != nullptr) {
    db::Statement rows = database_->Prepare("SELECT " + std::string(column::kKomsuAdi) + ", " + column::kKomsuRaporAdi +
                                            ", rowid FROM " + kTable + " ORDER BY rowid");
    while (rows.Step()) rows_.push_back({rows.Text(0), rows.Text(1), rows.Int(2)});
  }
  endResetModel();
}

int NeighbourNamesModel::AddRow() {
  // The count before growing is the new row's number: with 3 rows it is 3. Nothing is written to
  // the table yet.
  const int row = rowCount();
  beginInsertRows(QModelIndex(), row, row);
  rows_.push_back({});
  endInsertRows();
  return row;
}

void NeighbourNamesModel::DeleteRow(int row) {
  if (row < 0 || row >= rowCount()) return;
  try {
    const Row& doomed = rows_[static_cast<std::size_t>(row)];
    // A row that was never stored has no record to delete and just leaves the list.
    if (doomed.rowid != 0 && database_ != nullptr) {
      database_->Prepare("DELETE FROM " + kTable + " WHERE rowid = ?").BindAll(doomed.rowid).Run();
    }
  } catch (const std::exception& e) {
    if (on_error_) on_error_(e.what());
    return;
  }
  // Reached only when the record is gone or never existed. The erase must stand between the begin
  // and end calls so that attached views stay in step.
  beginRemoveRows(QModelIndex(), row, row);
  rows_.erase(rows_.begin() + row);
  endRemoveRows();
}

int NeighbourNamesModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: a valid parent is a cell, and cells have no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int NeighbourNamesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant NeighbourNamesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
  return QString::fromStdString(index.column() == 0 ? row.name : row.report_name);
}

QVariant NeighbourNamesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  if (section == 0) return QString::fromUtf8("Komşu Adı");
  if (section == 1) return QString::fromUtf8("Komşu Kroki Adı");
  return {};
}

Qt::ItemFlags NeighbourNamesModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool NeighbourNamesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole || index.row() >= rowCount() || database_ == nullptr) return false;
  try {
    Store(rows_[static_cast<std::size_t>(index.row())], index.column(), value.toString().toStdString());
  } catch (const std::exception& e) {
    // Qt's event handling must not see an exception; the row stays.
    if (on_error_) on_error_(e.what());
    return false;
  }
  emit dataChanged(this->index(index.row(), 0), this->index(index.row(), 1));
  return true;
}

void NeighbourNamesModel::Store(Row& row, int column_index, const std::string& text) {
  // The edit is made on a copy, so an exception from the database leaves the caller's row
  // untouched.
  Row changed = row;
  (column_index == 0 ? changed.name : changed.report_name) = text;
  if (row.rowid == 0) {
    // A new row goes into the table once it has a name.
    if (!changed.name.empty()) {
      // A report name given first waits in memory: "B" as report name and then "A" as name inserts
      // ("A", "B") in one go.
      database_
          ->Prepare("INSERT INTO " + kTable + " (" + column::kKomsuAdi + ", " + column::kKomsuRaporAdi +
                    ") VALUES (?, ?)")
          .BindAll(changed.name, changed.report_name)
          .Run();
      // With its rowid set, the next edit of this row becomes an UPDATE instead of a second
      // INSERT.
      changed.rowid = database_->LastInsertId();
    }
  } else {
    // Emptying the name of a stored row stores the empty name; the record is not deleted.
    database_
        ->Prepare("UPDATE " + kTable + " SET " + column::kKomsuAdi + " = ?, " + column::kKomsuRaporAdi +
                  " = ? WHERE rowid = ?")
        .BindAll(changed.name, changed.report_name, row.rowid)
        .Run();
  }
  row = changed;
}

}  // namespace kroki::plugin
