// CliUiPort: the UiPort of the kroki program.
#pragma once

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/ui_port.h"

namespace kroki::cli {

// Log lines go to standard output; information and error boxes to standard
// error, one line each. Confirmations are answered from the command line
// (--yes / --no; No when neither is given) and echoed with the answer;
// file and folder dialogs take the next path given on the command line,
// or are cancelled when none is left.
class CliUiPort final : public app::UiPort {
 public:
  CliUiPort(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

  void SetConfirmAnswer(bool yes) { answer_ = yes; }
  void SetDialogPaths(std::vector<std::string> paths) { paths_ = std::move(paths); }

  void Log(const std::string& line) override;
  void Information(const std::string& text) override;
  void Error(const std::string& text) override;
  bool Confirm(const std::string& text) override;
  std::optional<std::string> OpenFile(const std::string& caption, const std::string& filter) override;
  std::optional<std::string> SaveFile(const std::string& caption, const std::string& filter,
                                      const std::string& suggested = "") override;
  std::optional<std::string> ChooseFolder(const std::string& caption) override;
  void SetBusy(bool) override {}
  void ProcessEvents() override;
  // Ctrl-C (see stop_signal.h).
  bool StopRequested() override;

 private:
  std::optional<std::string> NextPath(const std::string& caption);
  // Standard output is written before anything goes to standard error, so
  // that the two read in the order they were written.
  void FlushLog();

  std::ostream& out_;
  std::ostream& err_;
  bool answer_ = false;
  std::vector<std::string> paths_;
  std::chrono::steady_clock::time_point last_flush_{};
};

}  // namespace kroki::cli
