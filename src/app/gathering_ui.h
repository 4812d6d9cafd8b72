// GatheringUi: a UiPort for work on another thread, which keeps what the
// work says so that the caller's thread can say it later, in order.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/ui_port.h"

namespace kroki::app {

class GatheringUi final : public UiPort {
 public:
  enum class Kind { kLog, kInformation, kError };
  struct Message {
    Kind kind = Kind::kLog;
    std::string text;
  };

  // stop: the flag that says the user asked to stop (none: never asked).
  explicit GatheringUi(const std::atomic<bool>* stop = nullptr) : stop_(stop) {}

  void Log(const std::string& line) override { messages_.push_back({Kind::kLog, line}); }
  void Information(const std::string& text) override { messages_.push_back({Kind::kInformation, text}); }
  void Error(const std::string& text) override { messages_.push_back({Kind::kError, text}); }
  // Nobody is there to answer: No, and every dialog cancelled.
  bool Confirm(const std::string&) override { return false; }
  std::optional<std::string> OpenFile(const std::string&, const std::string&) override { return std::nullopt; }
  std::optional<std::string> SaveFile(const std::string&, const std::string&, const std::string& = "") override {
    return std::nullopt;
  }
  std::optional<std::string> ChooseFolder(const std::string&) override { return std::nullopt; }
  void SetBusy(bool) override {}
  void ProcessEvents() override {}
  bool StopRequested() override { return stop_ != nullptr && stop_->load(std::memory_order_relaxed); }

  const std::vector<Message>& Messages() const { return messages_; }

 private:
  const std::atomic<bool>* stop_;
  std::vector<Message> messages_;
};

// Says a gathered message to ui as it was said.
inline void SayAgain(UiPort& ui, const GatheringUi::Message& message) {
  switch (message.kind) {
    case GatheringUi::Kind::kLog:
      ui.Log(message.text);
      break;
    case GatheringUi::Kind::kInformation:
      ui.Information(message.text);
      break;
    case GatheringUi::Kind::kError:
      ui.Error(message.text);
      break;
  }
}

}  // namespace kroki::app
