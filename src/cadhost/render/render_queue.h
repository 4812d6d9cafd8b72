// Drawings rendered on worker threads while the caller goes on: the sketch
// run hands over each sketch as soon as it is saved, so rendering overlaps
// building the next one and uses the machine's other cores.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cadhost/render/render.h"

namespace kroki::cadhost::render {

class RenderQueue {
 public:
  // Starts workers threads (0: one per hardware thread). Must be made on
  // the program's main thread: it makes the Qt application that painting
  // text needs there, before any worker paints.
  explicit RenderQueue(RenderOptions options, int workers = 0);
  // Waits for the renders still queued.
  ~RenderQueue();
  RenderQueue(const RenderQueue&) = delete;
  RenderQueue& operator=(const RenderQueue&) = delete;

  // Queues the drawing file to be read and rendered into output (the
  // format follows output's extension, as RenderDrawing does). With the
  // document the file holds (which nothing may change any more), that is
  // rendered instead of reading the file, as long as few documents wait:
  // beyond them only the file is kept, so that the waiting renders hold
  // little memory however far the caller runs ahead.
  void Add(std::string drawing, std::string output, std::shared_ptr<const Document> document = nullptr);

  // Hands what each render wrote (empty when it failed) with its drawing
  // to rendered, on the worker that made it (e.g. a PdfBook's Supply).
  // Set before the first Add.
  void KeepRendered(std::function<void(const std::string& drawing, std::string bytes)> rendered) {
    rendered_ = std::move(rendered);
  }

  // Runs done once every render added before this call has finished
  // (rendered or failed): at once on the calling thread when none is
  // outstanding, otherwise on the worker that finishes the last of them.
  // The callbacks run one at a time, in the order they were given (e.g.
  // to say that a block's renders are done); they must not call the queue.
  void AfterQueued(std::function<void()> done);

  // Waits until every queued render has finished and the workers have
  // stopped; returns one message per render that failed, naming its file,
  // in the order the drawings were added. Nothing can be added afterwards.
  std::vector<std::string> Finish();

 private:
  struct Job {
    std::size_t number = 0;
    std::string drawing;
    std::string output;
    std::shared_ptr<const Document> document;
  };
  // Documents kept in memory for renders not yet started.
  static constexpr std::size_t kHeldDocuments = 16;
  // A callback waiting for the renders numbered below jobs.
  struct Milestone {
    std::size_t jobs = 0;
    std::function<void()> done;
  };
  void Work();
  // Marks render number as finished and runs the milestones it completes.
  void Finished(std::size_t number);

  RenderOptions options_;
  std::function<void(const std::string&, std::string)> rendered_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Job> jobs_;
  std::size_t held_ = 0;  // jobs_ with their document
  std::size_t added_ = 0;
  bool closing_ = false;
  std::vector<std::pair<std::size_t, std::string>> failures_;
  // Which renders have finished, and how many from the first on have.
  std::vector<bool> finished_;
  std::size_t finished_prefix_ = 0;
  std::deque<Milestone> milestones_;
  // Held while milestone callbacks run, taken before mutex_ is released,
  // so that they run one at a time and in order.
  std::mutex callbacks_;
  std::vector<std::thread> workers_;
};

}  // namespace kroki::cadhost::render
