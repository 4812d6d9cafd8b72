/*
 * Worker threads take jobs from one queue and render them through RenderDrawing without holding
 * the lock, so only the bookkeeping is serialized. Jobs can finish in any order; callbacks and
 * failure messages are brought back into the order of adding by job number. Closing stops new
 * jobs, but the workers empty the queue before they stop.
 */
#include "cadhost/render/render_queue.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "cadhost/files.h"
#include "cadhost/render/gui_application.h"

namespace kroki::cadhost::render {

RenderQueue::RenderQueue(RenderOptions options, int workers) : options_(std::move(options)) {
  // The application and the drawing fonts, made here on the calling thread.
  PdfFontFamily();
  // hardware_concurrency may return 0 when the count is unknown, hence at least one worker.
  if (workers <= 0) workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  workers_.reserve(workers);
  for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
}

RenderQueue::~RenderQueue() { Finish(); }

void RenderQueue::Add(std::string drawing, std::string output, std::shared_ptr<const Document> document) {
  {
    std::lock_guard lock(mutex_);
    if (closing_) return;
    if (document && held_ >= kHeldDocuments) document.reset();
    if (document) ++held_;
    // The job's number is also its index in finished_, so both must grow together under the lock.
    jobs_.push_back({added_++, std::move(drawing), std::move(output), std::move(document)});
    finished_.push_back(false);
  }
  ready_.notify_one();
}

void RenderQueue::AfterQueued(std::function<void()> done) {
  std::unique_lock lock(mutex_);
  // Earlier callbacks still waiting also force queueing, so that this one cannot overtake them.
  if (finished_prefix_ < added_ || !milestones_.empty()) {
    milestones_.push_back({added_, std::move(done)});
    return;
  }
  // Nothing outstanding; after any callback a worker is running still.
  std::lock_guard calls(callbacks_);
  lock.unlock();
  done();
}

void RenderQueue::Finished(std::size_t number) {
  std::unique_lock lock(mutex_);
  // If jobs 0, 1 and 2 finish in the order 2, 0, 1, the prefix goes 0, 1, 3. A callback given
  // after two jobs therefore runs when job 1 finishes, not when any two are done.
  finished_[number] = true;
  while (finished_prefix_ < finished_.size() && finished_[finished_prefix_]) ++finished_prefix_;
  std::vector<std::function<void()>> due;
  while (!milestones_.empty() && milestones_.front().jobs <= finished_prefix_) {
    due.push_back(std::move(milestones_.front().done));
    milestones_.pop_front();
  }
  if (due.empty()) return;
  std::lock_guard calls(callbacks_);
  lock.unlock();
  for (const std::function<void()>& done : due) done();
}

std::vector<std::string> RenderQueue::Finish() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  ready_.notify_all();
  for (std::thread& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
  std::lock_guard lock(mutex_);
  // Failures were noted as they happened; sorting by number restores the order of adding.
  std::sort(failures_.begin(), failures_.end());
  std::vector<std::string> messages;
  messages.reserve(failures_.size());
  for (auto& [number, message] : failures_) messages.push_back(std::move(message));
  // A second call, such as the destructor's after an explicit Finish, returns no messages.
  failures_.clear();
  return messages;
}

void RenderQueue::Work() {
  while (true) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // closing, and nothing left
      job = std::move(jobs_.front());
      jobs_.pop_front();
      if (job.document) --held_;
    }
    std::string failure;
    std::string written;
    try {
      if (job.document) {
        written = RenderDrawing(*job.document, job.output, options_);
      } else {
        const std::unique_ptr<Document> document = ReadDrawing(job.drawing);
        written = RenderDrawing(*document, job.output, options_);
      }
    } catch (const std::exception& e) {
      failure = e.what();
    } catch (...) {
      failure = job.output + ": the render failed";
    }
    if (!failure.empty()) {
      std::lock_guard lock(mutex_);
      failures_.emplace_back(job.number, std::move(failure));
    }
    // Called for failed renders too, with empty bytes, and before Finished, so a callback from
    // AfterQueued runs only once the bytes of its renders have been handed over.
    if (rendered_) {
      try {
        rendered_(job.drawing, std::move(written));
      } catch (...) {
        // Out of memory handing it over: whoever waits for it makes it
        // anew (a book draws a page whose PDF did not come).
      }
    }
    Finished(job.number);
  }
}

}  // namespace kroki::cadhost::render
