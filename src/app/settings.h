// Program settings that live outside the project database: the database
// password and the default database path.
#pragma once

#include <optional>
#include <string>

namespace kroki::app {

// A secret text (the database password). It is never printed: there is no
// stream operator, and its memory is wiped when it is replaced or
// destroyed. Empty means "no password" (a plain SQLite file).
class Secret {
 public:
  Secret() = default;
  explicit Secret(std::string value) : value_(std::move(value)) {}
  Secret(const Secret& other) : value_(other.value_) {}
  Secret& operator=(const Secret& other);
  Secret(Secret&& other) noexcept;
  Secret& operator=(Secret&& other) noexcept;
  ~Secret();

  bool Empty() const { return value_.empty(); }
  // The text, for handing to the database layer only.
  const std::string& Reveal() const { return value_; }

 private:
  void Wipe() noexcept;
  std::string value_;
};

// Where the configuration file is: $XDG_CONFIG_HOME/kroki/kroki.conf, or
// ~/.config/kroki/kroki.conf when XDG_CONFIG_HOME is not set. Nothing when
// neither variable is set.
std::optional<std::string> ConfigFilePath();

// One "key=value" entry of a configuration file (lines starting with '#'
// and blank lines are ignored; blanks around key and value are trimmed).
// Nothing when the file or the key is missing. Throws std::runtime_error
// naming the file when it exists but cannot be read.
std::optional<std::string> ReadConfigValue(const std::string& path, const std::string& key);

// The database password: the environment variable KROKI_DB_PASSWORD when
// set, else the line "db_password=..." of the configuration file, else
// none (empty).
Secret DatabasePassword();

// The first line of a password file (without its line end). Throws
// std::runtime_error naming the file when it cannot be read; the message
// never holds the file's content.
Secret ReadPasswordFile(const std::string& path);

// The database path used when none is given: "db_path=..." of the
// configuration file, else $XDG_DATA_HOME/kroki/Tuvan.db (or
// ~/.local/share/kroki/Tuvan.db), else "Tuvan.db".
std::string DefaultDatabasePath();

// Names of the environment variable and configuration keys.
inline constexpr const char* kPasswordVariable = "KROKI_DB_PASSWORD";
inline constexpr const char* kPasswordKey = "db_password";
inline constexpr const char* kDatabasePathKey = "db_path";

}  // namespace kroki::app
