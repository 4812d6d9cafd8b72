// Drawings rendered on worker threads while the caller goes on: the sketch
// run hands over each sketch as soon as it is saved, so rendering overlaps
// building the next one and uses the machine's other cores.
#pragma once

#include <condition_variable>
#include <deque>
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
  // format follows output's extension, as RenderDrawing does).
  void Add(std::string drawing, std::string output);

  // Waits until every queued render has finished and the workers have
  // stopped; returns one message per render that failed, naming its file,
  // in the order the drawings were added. Nothing can be added afterwards.
  std::vector<std::string> Finish();

 private:
  struct Job {
    std::size_t number = 0;
    std::string drawing;
    std::string output;
  };
  void Work();

  RenderOptions options_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Job> jobs_;
  std::size_t added_ = 0;
  bool closing_ = false;
  std::vector<std::pair<std::size_t, std::string>> failures_;
  std::vector<std::thread> workers_;
};

}  // namespace kroki::cadhost::render
