#include "cli/cli_ui_port.h"

#include <ostream>

namespace kroki::cli {

// Each line is flushed: a log read through a pipe shows progress as it comes.
void CliUiPort::Log(const std::string& line) { out_ << line << std::endl; }

// Lines on standard error are written whole, in one piece: render workers
// of the sketch run print their progress lines there too.
void CliUiPort::Information(const std::string& text) { err_ << text + '\n'; }

void CliUiPort::Error(const std::string& text) { err_ << "kroki: " + text + '\n'; }

bool CliUiPort::Confirm(const std::string& text) {
  err_ << text << (answer_ ? " Evet" : " Hayır") << '\n';
  return answer_;
}

std::optional<std::string> CliUiPort::OpenFile(const std::string& caption, const std::string&) {
  return NextPath(caption);
}

std::optional<std::string> CliUiPort::SaveFile(const std::string& caption, const std::string&) {
  return NextPath(caption);
}

std::optional<std::string> CliUiPort::ChooseFolder(const std::string& caption) { return NextPath(caption); }

void CliUiPort::ProcessEvents() { out_.flush(); }

std::optional<std::string> CliUiPort::NextPath(const std::string& caption) {
  if (paths_.empty()) {
    err_ << caption << ": cancelled (no path given)\n";
    return std::nullopt;
  }
  std::string path = std::move(paths_.front());
  paths_.erase(paths_.begin());
  return path;
}

}  // namespace kroki::cli
