// Program settings: the configuration file, the password sources and the
// secret that holds the password.
#include "app/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "test_support.h"

namespace kroki::app {
namespace {

using testing::ScopedEnvironment;

TEST(ConfigFile, ValuesAreReadByKey) {
  testing::TempDir dir;
  const std::string path = dir.File("kroki.conf");
  // Blanks around a key and its value are dropped, and a line is split at its first "=", so
  // "db_password=a=b c" gives "a=b c". Comments and lines without "=" give no key.
  std::ofstream(path) << "# a comment\n\n  db_path = /veri/Tuvan.db  \ndb_password=a=b c\nno equals sign\n"
                         "db_path=/sonra/Tuvan.db\nempty=\n";
  struct Case {
    const char* key;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"db_path", "/sonra/Tuvan.db"},  // the last line wins
      {"db_password", "a=b c"},       {"empty", ""}, {"missing", std::nullopt}, {"# a comment", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadConfigValue(path, c.key), c.value) << c.key;
  // A missing file counts like a missing key and is no error, whereas "empty=" above gives an
  // empty string.
  EXPECT_EQ(ReadConfigValue(dir.File("yok.conf"), "db_path"), std::nullopt);
}

TEST(ConfigFile, PathFollowsXdgConfigHomeThenHome) {
  {
    ScopedEnvironment xdg("XDG_CONFIG_HOME", "/xdg");
    EXPECT_EQ(ConfigFilePath(), std::optional<std::string>("/xdg/kroki/kroki.conf"));
  }
  // Takes the variable away for the rest of the test; a value from the user's own session would
  // otherwise hide the HOME fallback.
  ScopedEnvironment xdg("XDG_CONFIG_HOME", std::nullopt);
  ScopedEnvironment home("HOME", "/home/olcu");
  EXPECT_EQ(ConfigFilePath(), std::optional<std::string>("/home/olcu/.config/kroki/kroki.conf"));
}

TEST(DatabasePassword, EnvironmentWinsOverTheConfigurationFile) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir.Path() / "kroki");
  std::ofstream(dir.File("kroki/kroki.conf")) << "db_password=dosyadan\n";
  ScopedEnvironment xdg("XDG_CONFIG_HOME", dir.Path().string());
  {
    ScopedEnvironment variable("KROKI_DB_PASSWORD", "ortamdan");
    EXPECT_EQ(DatabasePassword().Reveal(), "ortamdan");
  }
  {
    ScopedEnvironment variable("KROKI_DB_PASSWORD", std::nullopt);
    EXPECT_EQ(DatabasePassword().Reveal(), "dosyadan");
  }
  // With neither source left, the password is empty and nothing is thrown.
  std::filesystem::remove(dir.File("kroki/kroki.conf"));
  ScopedEnvironment variable("KROKI_DB_PASSWORD", std::nullopt);
  EXPECT_TRUE(DatabasePassword().Empty());
}

TEST(DatabasePassword, PasswordFileGivesItsFirstLine) {
  testing::TempDir dir;
  struct Case {
    std::string content;
    std::string password;
  };
  // A line end, "\n" or "\r\n", is not part of the password, but blanks are, unlike in the
  // configuration file. An empty file gives an empty password.
  const Case cases[] = {
      {"gizli\n", "gizli"}, {"gizli\r\nikinci satır\n", "gizli"}, {" boşluklu şifre ", " boşluklu şifre "}, {"", ""}};
  for (const Case& c : cases) {
    // The temporary stream is closed at the end of this statement, so the content is on file
    // before it is read; opening it again for the next case empties the file.
    std::ofstream(dir.File("sifre")) << c.content;
    EXPECT_EQ(ReadPasswordFile(dir.File("sifre")).Reveal(), c.password) << c.content;
  }
  try {
    ReadPasswordFile(dir.File("yok"));
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("yok"), std::string::npos);
  }
}

TEST(DatabasePath, DefaultComesFromTheConfigurationThenTheDataFolder) {
  testing::TempDir dir;
  ScopedEnvironment xdg("XDG_CONFIG_HOME", dir.Path().string());
  ScopedEnvironment data("XDG_DATA_HOME", "/veri");
  // No configuration file exists yet, so the data folder decides. Once it is written below, its
  // db_path wins although XDG_DATA_HOME is still set, which also shows that the file is looked up
  // at each call.
  EXPECT_EQ(DefaultDatabasePath(), "/veri/kroki/Tuvan.db");
  std::filesystem::create_directories(dir.Path() / "kroki");
  std::ofstream(dir.File("kroki/kroki.conf")) << "db_path=/proje/Tuvan.db\n";
  EXPECT_EQ(DefaultDatabasePath(), "/proje/Tuvan.db");
}

TEST(Secret, CopiesAndMovesKeepTheValue) {
  Secret a("şifre");
  Secret b = a;
  EXPECT_EQ(b.Reveal(), "şifre");
  // The move comes after the copy, so b must hold a value of its own that wiping a does not touch.
  Secret c = std::move(a);
  EXPECT_EQ(c.Reveal(), "şifre");
  EXPECT_TRUE(a.Empty());  // NOLINT(bugprone-use-after-move): moved-from secrets are wiped
  b = Secret("yeni");
  EXPECT_EQ(b.Reveal(), "yeni");
  EXPECT_TRUE(Secret().Empty());
}

}  // namespace
}  // namespace kroki::app
