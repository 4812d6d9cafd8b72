/*
 * Looks up the database password and the default database path, taking the first source that gives
 * one. The password comes from the environment before the configuration file, while the path comes
 * from the configuration file before the data directories named by the environment. Nothing is
 * cached: each lookup finds and reads the configuration file again. Passwords are returned as
 * Secret, whose assignments, moves and destructor all go through Wipe.
 */
#include "app/settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace kroki::app {
namespace {

constexpr const char* kBlanks = " \t\r\n";

std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string::npos) return "";
  const std::size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

// A variable that is set but empty counts as not set, so callers go on to their next source.
std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

}  // namespace

Secret& Secret::operator=(const Secret& other) {
  // Without this test, self-assignment would wipe the text before copying it.
  if (this != &other) {
    // Wiped first, because the assignment may move to a larger buffer and free the old one with
    // its text still in it.
    Wipe();
    value_ = other.value_;
  }
  return *this;
}

// Copies and then wipes the source instead of moving the string: a moved-from short string may
// keep its characters in its own buffer.
Secret::Secret(Secret&& other) noexcept : value_(other.value_) { other.Wipe(); }

Secret& Secret::operator=(Secret&& other) noexcept {
  if (this != &other) {
    Wipe();
    value_ = other.value_;
    other.Wipe();
  }
  return *this;
}

Secret::~Secret() { Wipe(); }

void Secret::Wipe() noexcept {
  // Through a volatile pointer, so that the stores are not optimised away.
  volatile char* p = value_.data();
  // Must run before clear(), which sets the size to 0 and would leave this loop nothing to
  // overwrite.
  for (std::size_t i = 0; i < value_.size(); ++i) p[i] = '\0';
  value_.clear();
}

std::optional<std::string> ConfigFilePath() {
  if (const auto xdg = Environment("XDG_CONFIG_HOME")) return *xdg + "/kroki/kroki.conf";
  if (const auto home = Environment("HOME")) return *home + "/.config/kroki/kroki.conf";
  return std::nullopt;
}

std::optional<std::string> ReadConfigValue(const std::string& path, const std::string& key) {
  std::error_code error;
  // This overload does not throw; a check that fails is treated like a missing file.
  if (!std::filesystem::exists(path, error)) return std::nullopt;
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path + ": cannot read the configuration file");
  std::string line;
  std::optional<std::string> found;
  while (std::getline(in, line)) {
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    // Splits at the first '=', so a value may hold more of them: "db_path = /x=y.db" gives
    // "/x=y.db".
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string::npos) continue;
    // Reading goes on after a match, so the last of several equal keys wins. "key=" gives an empty
    // text, which differs from a missing key.
    if (Trim(trimmed.substr(0, equals)) == key) found = Trim(trimmed.substr(equals + 1));
  }
  return found;
}

Secret DatabasePassword() {
  if (const char* value = std::getenv(kPasswordVariable); value && *value) return Secret(value);
  if (const auto path = ConfigFilePath()) {
    if (auto value = ReadConfigValue(*path, kPasswordKey)) return Secret(std::move(*value));
  }
  return Secret();
}

Secret ReadPasswordFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path + ": cannot read the password file");
  std::string line;
  std::getline(in, line);
  // getline removes only the '\n', so a file with Windows line ends would leave a '\r' in the
  // password. Other blanks are kept, unlike in the configuration file.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return Secret(std::move(line));
}

std::string DefaultDatabasePath() {
  if (const auto path = ConfigFilePath()) {
    // An empty entry is passed over like a missing one, so the result is never an empty path.
    if (auto value = ReadConfigValue(*path, kDatabasePathKey); value && !value->empty()) return *value;
  }
  if (const auto data = Environment("XDG_DATA_HOME")) return *data + "/kroki/Tuvan.db";
  if (const auto home = Environment("HOME")) return *home + "/.local/share/kroki/Tuvan.db";
  return "Tuvan.db";
}

}  // namespace kroki::app
