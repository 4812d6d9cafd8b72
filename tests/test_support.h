// Helpers shared by the tests: a temporary directory per test, running
// programs, and paths of the source tree.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kroki::testing {

// A fresh directory under the system's temp folder, removed with the
// object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

struct CommandResult {
  int exit_code = -1;
  std::string output;  // stdout and stderr together
};

// Runs a shell command line and returns its exit code and output.
CommandResult Run(const std::string& command_line);

// Quotes a string for the shell.
std::string ShellQuote(const std::string& text);

// Runs the kroki program built with the tests with these arguments
// (already quoted for the shell).
CommandResult RunKroki(const std::string& arguments);
// The same, under the short name the command-line tests use.
inline CommandResult Kroki(const std::string& arguments) { return RunKroki(arguments); }

// Sets an environment variable (unsets it for nothing) for the life of the
// object and puts the old value back afterwards.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::optional<std::string>& value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A shell command line running in the background, its output (stdout
// and stderr) going to a file. Killed when destroyed while still running.
class Background {
 public:
  Background(const std::string& command_line, const std::string& output);
  ~Background();
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  bool Running();
  // Waits for the end; the exit code (-1 when it did not exit by itself).
  int Wait();
  // Sends the program a signal (SIGINT: as Ctrl-C does).
  void Signal(int signal);

 private:
  int pid_ = -1;
  int exit_code_ = -1;
};

// The whole content of a file ("" when it cannot be read).
std::string FileText(const std::string& path);

// The lines of text, without their line ends.
std::vector<std::string> Lines(const std::string& text);

// Whether text holds part anywhere.
inline bool Includes(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Debian's python3 with ezdxf and shapely.
std::string Python();
// The kroki program built with the tests.
std::string KrokiBinary();
// A path inside the source tree.
std::string SourcePath(const std::string& relative);

}  // namespace kroki::testing
