// UiPort: how operations talk to the user, whatever the front end.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kroki::app {

// The operation log and the modal boxes and dialogs of the tool window.
// The Qt window, the command line and the tests each implement it.
class UiPort {
 public:
  virtual ~UiPort() = default;
  // Appends one whole line to the operation log.
  virtual void Log(const std::string& line) = 0;
  // An information box with one OK button.
  virtual void Information(const std::string& text) = 0;
  // An error box (error icon, one OK button).
  virtual void Error(const std::string& text) = 0;
  // A confirmation with Yes and No; true for Yes.
  virtual bool Confirm(const std::string& text) = 0;
  // File and folder dialogs; nothing when cancelled. filter is like
  // "Çizim (*.ncz *.dxf)".
  virtual std::optional<std::string> OpenFile(const std::string& caption, const std::string& filter) = 0;
  // suggested: the file name the save dialog offers ("" none).
  virtual std::optional<std::string> SaveFile(const std::string& caption, const std::string& filter,
                                              const std::string& suggested = "") = 0;
  virtual std::optional<std::string> ChooseFolder(const std::string& caption) = 0;
  // Busy cursor on or off while a long operation runs.
  virtual void SetBusy(bool busy) = 0;
  // Lets pending window events run, so that the log stays visible.
  virtual void ProcessEvents() = 0;
  // True once the user asked the running operation to stop (the window's
  // "Durdur", Ctrl-C on the command line): a long operation then stops
  // after the block or sheet it is on, keeping what it has done, and logs
  // where it stopped.
  virtual bool StopRequested() { return false; }
};

// A UiPort that records everything and answers from prepared lists, for
// tests and scripted runs. The log starts with the line "Kontrol", as the
// window's log does.
class RecordingUiPort : public UiPort {
 public:
  RecordingUiPort() : log_({"Kontrol"}) {}

  void Log(const std::string& line) override { log_.push_back(line); }
  void Information(const std::string& text) override { informations_.push_back(text); }
  void Error(const std::string& text) override { errors_.push_back(text); }
  bool Confirm(const std::string& text) override {
    confirmations_.push_back(text);
    if (answers_.empty()) return false;
    const bool answer = answers_.front();
    answers_.erase(answers_.begin());
    return answer;
  }
  std::optional<std::string> OpenFile(const std::string&, const std::string&) override { return NextPath(); }
  std::optional<std::string> SaveFile(const std::string&, const std::string&, const std::string& = "") override {
    return NextPath();
  }
  std::optional<std::string> ChooseFolder(const std::string&) override { return NextPath(); }
  void SetBusy(bool busy) override { busy_ = busy; }
  void ProcessEvents() override { ++events_processed_; }

  // Answers for the next confirmations (none left: No) and dialogs (none
  // left: cancel).
  void AnswerConfirmations(std::vector<bool> answers) { answers_ = std::move(answers); }
  void AnswerDialogs(std::vector<std::string> paths) { paths_ = std::move(paths); }

  const std::vector<std::string>& LogLines() const { return log_; }
  const std::vector<std::string>& Informations() const { return informations_; }
  const std::vector<std::string>& Errors() const { return errors_; }
  const std::vector<std::string>& Confirmations() const { return confirmations_; }
  bool Busy() const { return busy_; }
  int EventsProcessed() const { return events_processed_; }

 private:
  std::optional<std::string> NextPath() {
    if (paths_.empty()) return std::nullopt;
    std::string path = paths_.front();
    paths_.erase(paths_.begin());
    return path;
  }

  std::vector<std::string> log_;
  std::vector<std::string> informations_;
  std::vector<std::string> errors_;
  std::vector<std::string> confirmations_;
  std::vector<bool> answers_;
  std::vector<std::string> paths_;
  bool busy_ = false;
  int events_processed_ = 0;
};

}  // namespace kroki::app
