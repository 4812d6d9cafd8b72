// QueuedRows: rows inserted on a thread of their own.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "db/database.h"

namespace kroki::checks {

// Runs prepared inserts on a second thread, in the order they are queued,
// so that the caller goes on with its own work while the database writes
// them: the points check of an outline of a million corners writes a row
// for nearly every corner. From the first Add until Wait returns, the
// connection the statements belong to is the thread's: the caller must not
// use it. The first row that fails ends the writing; the rows queued after
// it are dropped, and Wait names it.
class QueuedRows {
 public:
  static constexpr std::size_t kMostValues = 9;

  // A row and what names it when it fails: the area, the point read last
  // and, for a corner's row, the vertex (-1 for other rows).
  struct Row {
    db::Statement* statement = nullptr;
    std::array<db::Value, kMostValues> values;
    std::size_t count = 0;
    int vertex = -1;
    std::string area;
    std::string point;
  };
  struct Failure {
    int vertex;
    std::string area;
    std::string point;
    std::string message;
  };

  QueuedRows();
  // Waits for the rows queued so far.
  ~QueuedRows();
  QueuedRows(const QueuedRows&) = delete;
  QueuedRows& operator=(const QueuedRows&) = delete;

  // Queues statement with values bound to its positions 1, 2, ... (at most
  // kMostValues).
  template <typename... Values>
  Row& Add(db::Statement& statement, const Values&... values) {
    static_assert(sizeof...(Values) <= kMostValues);
    Row& row = Next();
    row.statement = &statement;
    row.count = 0;
    ((row.values[row.count++] = db::ToValue(values)), ...);
    return row;
  }
  // Waits until every queued row is written or dropped; the failure that
  // ended the writing, if one did. The rows may be queued again afterwards.
  std::optional<Failure> Wait();

 private:
  // The next row of the batch being filled; hands a full batch to the
  // thread.
  Row& Next();
  void Hand();
  void Work();

  std::vector<Row> filling_;  // the caller's
  std::size_t filled_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::vector<Row>> handed_;  // guarded by mutex_
  std::vector<std::vector<Row>> spare_;   // written batches, for reuse; guarded by mutex_
  bool writing_ = false;                  // guarded by mutex_
  bool stop_ = false;                     // guarded by mutex_
  std::optional<Failure> failure_;        // guarded by mutex_
  std::thread worker_;
};

}  // namespace kroki::checks
