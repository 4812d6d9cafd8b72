/*
 * Moves prepared inserts from the caller to one writing thread in batches of up to 4096 rows. Rows
 * fill a batch that only the caller touches, so the mutex is taken per batch and not per row. Hand
 * passes the batch to Work, which gives its vector back through spare_ for reuse; Wait also hands
 * over a partly filled batch and collects the first failure.
 */
#include "checks/queued_rows.h"

#include <utility>

namespace kroki::checks {
namespace {

constexpr std::size_t kBatch = 4096;  // rows handed to the thread at a time
// Batches waiting for the thread at most: a caller that queues faster than
// the database writes waits rather than holding a million rows.
constexpr std::size_t kMostWaiting = 4;

}  // namespace

QueuedRows::QueuedRows() : worker_([this] { Work(); }) {}

QueuedRows::~QueuedRows() {
  Wait();
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

QueuedRows::Row& QueuedRows::Next() {
  if (filled_ == kBatch) Hand();
  if (filling_.empty()) {
    std::lock_guard lock(mutex_);
    if (!spare_.empty()) {
      filling_ = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  // Hand cuts a batch to its filled rows: one handed over with 10 comes back from spare_ with 10
  // and grows to 4096 again here.
  if (filling_.size() < kBatch) filling_.resize(kBatch);
  return filling_[filled_++];
}

void QueuedRows::Hand() {
  if (filled_ == 0) return;
  filling_.resize(filled_);
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return handed_.size() < kMostWaiting; });
    handed_.push_back(std::move(filling_));
  }
  changed_.notify_all();
  filling_.clear();
  filled_ = 0;
}

std::optional<QueuedRows::Failure> QueuedRows::Wait() {
  Hand();
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return handed_.empty() && !writing_; });
  return std::exchange(failure_, std::nullopt);
}

void QueuedRows::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stop_ || !handed_.empty(); });
    if (handed_.empty()) return;  // stopped, and nothing left
    std::vector<Row> batch = std::move(handed_.front());
    handed_.erase(handed_.begin());
    const bool failed = failure_.has_value();
    // Set under the same lock that takes the batch out, so that Wait cannot find handed_ empty and
    // return while these rows are still unwritten.
    writing_ = true;
    lock.unlock();
    changed_.notify_all();  // room for another batch
    std::optional<Failure> failure;
    for (std::size_t r = 0; r < batch.size() && !failed && !failure; ++r) {
      Row& row = batch[r];
      try {
        for (std::size_t i = 0; i < row.count; ++i) row.statement->Bind(static_cast<int>(i) + 1, row.values[i]);
        row.statement->Run();
      } catch (const std::exception& e) {
        failure = Failure{row.vertex, row.area, row.point, e.what()};
      }
    }
    lock.lock();
    if (failure && !failure_) failure_ = std::move(failure);
    spare_.push_back(std::move(batch));
    writing_ = false;
    changed_.notify_all();
  }
}

}  // namespace kroki::checks
