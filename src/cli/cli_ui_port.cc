#include "cli/cli_ui_port.h"

#include <ostream>

#include "cli/stop_signal.h"

namespace kroki::cli {

namespace {

// A log read through a pipe shows progress as it comes, but a check that
// logs a million lines must not make a million writes: the log is flushed
// at most this often while lines come, and at every pause for events.
constexpr std::chrono::milliseconds kFlushEvery{50};

}  // namespace

void CliUiPort::Log(const std::string& line) {
  out_ << line << '\n';
  const auto now = std::chrono::steady_clock::now();
  if (now - last_flush_ >= kFlushEvery) {
    out_.flush();
    last_flush_ = now;
  }
}

void CliUiPort::FlushLog() {
  out_.flush();
  last_flush_ = std::chrono::steady_clock::now();
}

// Lines on standard error are written whole, in one piece: render workers
// of the sketch run print their progress lines there too.
void CliUiPort::Information(const std::string& text) {
  FlushLog();
  err_ << text + '\n';
}

void CliUiPort::Error(const std::string& text) {
  FlushLog();
  err_ << "kroki: " + text + '\n';
}

bool CliUiPort::Confirm(const std::string& text) {
  FlushLog();
  err_ << text << (answer_ ? " Evet" : " Hayır") << '\n';
  return answer_;
}

std::optional<std::string> CliUiPort::OpenFile(const std::string& caption, const std::string&) {
  return NextPath(caption);
}

std::optional<std::string> CliUiPort::SaveFile(const std::string& caption, const std::string&, const std::string&) {
  return NextPath(caption);
}

std::optional<std::string> CliUiPort::ChooseFolder(const std::string& caption) { return NextPath(caption); }

void CliUiPort::ProcessEvents() { FlushLog(); }

bool CliUiPort::StopRequested() { return StopSignalled(); }

std::optional<std::string> CliUiPort::NextPath(const std::string& caption) {
  if (paths_.empty()) {
    FlushLog();
    err_ << caption << ": cancelled (no path given)\n";
    return std::nullopt;
  }
  std::string path = std::move(paths_.front());
  paths_.erase(paths_.begin());
  return path;
}

}  // namespace kroki::cli
