#include "cadhost/render/render_queue.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "cadhost/files.h"
#include "cadhost/render/gui_application.h"

namespace kroki::cadhost::render {

RenderQueue::RenderQueue(RenderOptions options, int workers) : options_(std::move(options)) {
  // The application and the drawing font, made here on the calling thread.
  DrawingFontFamily();
  if (workers <= 0) workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  workers_.reserve(workers);
  for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
}

RenderQueue::~RenderQueue() { Finish(); }

void RenderQueue::Add(std::string drawing, std::string output) {
  {
    std::lock_guard lock(mutex_);
    if (closing_) return;
    jobs_.push_back({added_++, std::move(drawing), std::move(output)});
  }
  ready_.notify_one();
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
  std::sort(failures_.begin(), failures_.end());
  std::vector<std::string> messages;
  messages.reserve(failures_.size());
  for (auto& [number, message] : failures_) messages.push_back(std::move(message));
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
    }
    std::string failure;
    try {
      const std::unique_ptr<Document> document = ReadDrawing(job.drawing);
      RenderDrawing(*document, job.output, options_);
    } catch (const std::exception& e) {
      failure = e.what();
    } catch (...) {
      failure = job.output + ": the render failed";
    }
    if (!failure.empty()) {
      std::lock_guard lock(mutex_);
      failures_.emplace_back(job.number, std::move(failure));
    }
  }
}

}  // namespace kroki::cadhost::render
