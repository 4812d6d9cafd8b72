// NeighbourNamesModel: the neighbour-name list of the checks page
// (tblListeKomsuAd: a neighbour area's name and the name a sketch shows
// for it). Rows are shown in the table's order (rowid), which decides
// which report name counts for a name listed twice. They are added, edited
// and deleted in place and stored at once, each row by its rowid (a name
// may stand in several rows); a new row is stored when its name is first
// given.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractTableModel>

namespace kroki::db {
class Database;
}

namespace kroki::plugin {

class NeighbourNamesModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit NeighbourNamesModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  // Reads the table (none when database is null).
  void Load(db::Database* database);
  // Appends an empty row to be named; returns its row.
  int AddRow();
  // Deletes the row from the table.
  void DeleteRow(int row);
  void SetErrorHandler(std::function<void(const std::string&)> on_error) { on_error_ = std::move(on_error); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

 private:
  struct Row {
    std::string name;         // KOMSU_ADI; empty while a new row is unnamed
    std::string report_name;  // KOMSU_RAPOR_ADI
    std::int64_t rowid = 0;   // the stored row; 0 while not stored
  };
  void Store(Row& row, int column, const std::string& text);

  db::Database* database_ = nullptr;
  std::vector<Row> rows_;
  std::function<void(const std::string&)> on_error_;
};

}  // namespace kroki::plugin
