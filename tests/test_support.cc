/*
 * Gives the tests temporary directories, shell commands with captured output, background
 * processes, scoped environment variables and file reading. Commands go through the shell, so
 * callers quote paths with ShellQuote before they put them into an argument string. The classes
 * undo their effect in their destructors.
 */
#include "test_support.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace kroki::testing {

TempDir::TempDir() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = std::filesystem::temp_directory_path() / ("kroki-test-" + std::to_string(random()));
    // create_directory returns false for a directory that already exists, so a name in use leads
    // to another attempt and is never shared.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
  // With an error code, remove_all reports a failed removal without throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

CommandResult Run(const std::string& command_line) {
  CommandResult result;
  std::string full = command_line + " 2>&1";
  FILE* pipe = popen(full.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run: " + command_line);
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), n);
  // The output is read to its end first, since a command could block on a full pipe. A command
  // ended by a signal gives -1.
  int status = pclose(pipe);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // A single quote cannot stand inside single quotes, so the quoting is closed, an escaped
      // quote added and the quoting reopened: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

CommandResult RunKroki(const std::string& arguments) { return Run(ShellQuote(KrokiBinary()) + " " + arguments); }

std::string Python() { return KROKI_PYTHON; }
std::string KrokiBinary() { return KROKI_BINARY; }
std::string SourcePath(const std::string& relative) { return std::string(KROKI_SOURCE_DIR) + "/" + relative; }

ScopedEnvironment::ScopedEnvironment(const char* name, const std::optional<std::string>& value) : name_(name) {
  // The old value is copied before the change; without one, the destructor unsets the variable
  // again.
  if (const char* old = std::getenv(name)) old_ = old;
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  if (old_) {
    ::setenv(name_, old_->c_str(), 1);
  } else {
    ::unsetenv(name_);
  }
}

Background::Background(const std::string& command_line, const std::string& output) {
  pid_ = ::fork();
  if (pid_ == 0) {
    // exec replaces the shell with the command, so pid_ is the command itself and signals reach
    // it.
    const std::string line = "exec " + command_line + " > " + ShellQuote(output) + " 2>&1";
    ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
}

Background::~Background() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

bool Background::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) == 0) return true;
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // The process has been reaped, so its number may be reused; -1 keeps later signals from reaching
  // a stranger.
  pid_ = -1;
  return false;
}

void Background::Signal(int signal) {
  if (pid_ > 0) ::kill(pid_, signal);
}

int Background::Wait() {
  while (Running()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return exit_code_;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A final newline adds no empty line, but empty lines in between are kept.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace kroki::testing
