// WindowUiPort: the UiPort of the tool window. The log goes to the memo
// `Kontrol`, boxes and dialogs to the window's DialogSink, the busy cursor
// to the application, and ProcessEvents lets the window repaint while an
// operation runs.
#pragma once

#include <functional>
#include <string>

#include "app/ui_port.h"

class QDialog;
class QPlainTextEdit;
class QWidget;

namespace kroki::plugin {

class DialogSink;

// What an error shown in a box is logged with.
inline constexpr const char* kErrorPrefix = "HATA: ";

class WindowUiPort final : public app::UiPort {
 public:
  WindowUiPort(QWidget& window, QPlainTextEdit& log, DialogSink& dialogs);
  ~WindowUiPort() override;

  void Log(const std::string& line) override;
  void Information(const std::string& text) override;
  void Error(const std::string& text) override;
  bool Confirm(const std::string& text) override;
  std::optional<std::string> OpenFile(const std::string& caption, const std::string& filter) override;
  std::optional<std::string> SaveFile(const std::string& caption, const std::string& filter,
                                      const std::string& suggested = "") override;
  std::optional<std::string> ChooseFolder(const std::string& caption) override;
  void SetBusy(bool busy) override;
  void ProcessEvents() override;
  bool StopRequested() override { return stop_requested_; }
  // "Durdur": the running operation stops at its next block or sheet.
  void RequestStop() { stop_requested_ = true; }
  void ClearStop() { stop_requested_ = false; }

  // The window the boxes belong to, and a window of its own that a command
  // opens over it (see DialogSink::ShowWindow).
  QWidget& Window() { return window_; }
  void ShowWindow(QDialog* dialog);

  // Called with every line logged (the progress display follows it).
  void SetLogListener(std::function<void(const std::string&)> listener) { on_log_ = std::move(listener); }

 private:
  QWidget& window_;
  QPlainTextEdit& log_;
  DialogSink& dialogs_;
  int busy_depth_ = 0;
  bool stop_requested_ = false;
  std::function<void(const std::string&)> on_log_;
};

}  // namespace kroki::plugin
