/*
 * Converts UTF-8 strings from the core into Qt calls on a log widget and a dialog sink, and chosen
 * paths back again. Error text passes through Log as well as a box, so the log listener hears of
 * it too. Busy requests are counted, and the destructor unwinds those still open.
 */
#include "plugin/window_ui_port.h"

#include <QApplication>
#include <QCursor>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWidget>

#include "plugin/dialog_sink.h"
#include "texts/turkish.h"

namespace kroki::plugin {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// An absent path stays absent instead of becoming an empty string.
std::optional<std::string> Std(const std::optional<QString>& path) {
  if (!path) return std::nullopt;
  return path->toStdString();
}

}  // namespace

WindowUiPort::WindowUiPort(QWidget& window, QPlainTextEdit& log, DialogSink& dialogs)
    : window_(window), log_(log), dialogs_(dialogs) {}

// The override cursor belongs to the whole application and would outlive this port.
WindowUiPort::~WindowUiPort() {
  while (busy_depth_ > 0) SetBusy(false);
}

void WindowUiPort::Log(const std::string& line) {
  log_.appendPlainText(Q(line));
  // The newest line in sight, wherever the log was scrolled to.
  log_.verticalScrollBar()->setValue(log_.verticalScrollBar()->maximum());
  // Calling an empty std::function throws, hence the test.
  if (on_log_) on_log_(line);
}

// The boxes speak Turkish: a message of the core (in English for the
// command line) is put into Turkish by the program's catalogue.
void WindowUiPort::Information(const std::string& text) { dialogs_.Information(&window_, texts::Turkish(text)); }

void WindowUiPort::Error(const std::string& text) {
  const QString turkish = texts::Turkish(text);
  // The box goes, the log keeps it.
  Log(kErrorPrefix + turkish.toStdString());
  dialogs_.Error(&window_, turkish);
}
// Unlike Information and Error, the question is shown as given, without the catalogue.
bool WindowUiPort::Confirm(const std::string& text) { return dialogs_.Confirm(&window_, Q(text)); }

std::optional<std::string> WindowUiPort::OpenFile(const std::string& caption, const std::string& filter) {
  return Std(dialogs_.OpenFile(&window_, Q(caption), Q(filter)));
}

std::optional<std::string> WindowUiPort::SaveFile(const std::string& caption, const std::string& filter,
                                                  const std::string& suggested) {
  return Std(dialogs_.SaveFile(&window_, Q(caption), Q(filter), Q(suggested)));
}

std::optional<std::string> WindowUiPort::ChooseFolder(const std::string& caption) {
  return Std(dialogs_.ChooseFolder(&window_, Q(caption)));
}

void WindowUiPort::ShowWindow(QDialog* dialog) { dialogs_.ShowWindow(&window_, dialog); }

// Calls nest: true, true, false, false takes the depth through 1, 2, 1, 0, and only the first and
// last touch the cursor. A surplus false is ignored.
void WindowUiPort::SetBusy(bool busy) {
  if (busy) {
    if (busy_depth_++ == 0) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  } else if (busy_depth_ > 0) {
    if (--busy_depth_ == 0) QApplication::restoreOverrideCursor();
  }
}

// AllEvents includes user input, so slots can run inside this call, before the operation
// continues.
void WindowUiPort::ProcessEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

}  // namespace kroki::plugin
