// The error lines of the kroki program: one line on standard error per
// failure, in words the user can act on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "test_support.h"

namespace kroki::cli {
namespace {

using testing::KrokiBinary;
using testing::RunKroki;
using testing::ShellQuote;
using testing::TempDir;

int LineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// Runs kroki through bash after the shell commands in setup, without a
// password and with a configuration folder of the test's own.
testing::CommandResult KrokiAfter(const TempDir& dir, const std::string& arguments, const std::string& setup = "") {
  const std::string script = setup + "exec env -u KROKI_DB_PASSWORD XDG_CONFIG_HOME=" + ShellQuote(dir.File("config")) +
                             " " + ShellQuote(KrokiBinary()) + " " + arguments;
  return testing::Run("bash -c " + ShellQuote(script));
}

// Only standard error of a kroki run.
testing::CommandResult KrokiErrors(const TempDir& dir, const std::string& arguments, const std::string& setup = "") {
  return KrokiAfter(dir, arguments + " 2>&1 >/dev/null", setup);
}

TEST(KrokiErrors, QtSaysNothingOnStandardError) {
  TempDir dir;
  const std::string drawing = dir.File("ada.ncz");
  ASSERT_EQ(RunKroki("sample --blocks 1 " + ShellQuote(drawing)).exit_code, 0);
  // Without XDG_RUNTIME_DIR Qt warns about its runtime folder when it starts.
  const std::string setup = "unset XDG_RUNTIME_DIR; ";
  for (const char* ext : {".pdf", ".png", ".svg"}) {
    const std::string output = dir.File(std::string("cizim") + ext);
    const auto rendered = KrokiErrors(dir, "convert " + ShellQuote(drawing) + " " + ShellQuote(output), setup);
    EXPECT_EQ(rendered.exit_code, 0) << ext;
    EXPECT_EQ(rendered.output, "") << ext;
  }
  // A render that cannot be saved: our line alone, no QPainter warning.
  const std::string nowhere = dir.File("yok/cizim.pdf");
  const auto failed = KrokiErrors(dir, "convert " + ShellQuote(drawing) + " " + ShellQuote(nowhere), setup);
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_EQ(LineCount(failed.output), 1) << failed.output;
  EXPECT_EQ(failed.output.rfind("kroki: " + nowhere + ":", 0), 0u) << failed.output;
}

TEST(KrokiErrors, OutOfMemoryIsOneSentence) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#endif
#endif
  TempDir dir;
  // A drawing far larger than 150 MB of address space can hold.
  const auto result =
      KrokiAfter(dir, "sample --blocks 100000 " + ShellQuote(dir.File("buyuk.ncz")), "ulimit -v 150000; ");
  EXPECT_EQ(result.exit_code, 1) << result.output;
  EXPECT_EQ(LineCount(result.output), 1) << result.output;
  EXPECT_EQ(result.output.rfind("kroki: out of memory", 0), 0u) << result.output;
  EXPECT_FALSE(testing::Includes(result.output, "bad_alloc")) << result.output;
  EXPECT_FALSE(std::filesystem::exists(dir.File("buyuk.ncz")));
}

TEST(KrokiErrors, PasswordHintOnlyForAFileThatMayBeEncrypted) {
  TempDir dir;
  // A plain SQLite file of another program.
  const std::string other = dir.File("baska.db");
  ASSERT_EQ(testing::Run(ShellQuote(testing::Python()) + " -c " +
                         ShellQuote("import sqlite3; c = sqlite3.connect('" + other +
                                    "'); c.execute('CREATE TABLE t (a)'); " + "c.commit()"))
                .exit_code,
            0);
  const auto plain = KrokiAfter(dir, "settings get " + ShellQuote(other));
  EXPECT_EQ(plain.exit_code, 1) << plain.output;
  EXPECT_EQ(LineCount(plain.output), 1) << plain.output;
  EXPECT_TRUE(testing::Includes(plain.output, "baska.db")) << plain.output;
  EXPECT_FALSE(testing::Includes(plain.output, "password")) << plain.output;

  // An encrypted project database opened without its password.
  const std::string secret = dir.File("gizli.db");
  std::ofstream(dir.File("sifre.txt")) << "sifre\n";
  ASSERT_EQ(KrokiAfter(dir, "db new " + ShellQuote(secret) + " --password-file " + ShellQuote(dir.File("sifre.txt")))
                .exit_code,
            0);
  const auto locked = KrokiAfter(dir, "settings get " + ShellQuote(secret));
  EXPECT_EQ(locked.exit_code, 1) << locked.output;
  EXPECT_EQ(LineCount(locked.output), 1) << locked.output;
  EXPECT_TRUE(testing::Includes(locked.output, "KROKI_DB_PASSWORD")) << locked.output;
  EXPECT_TRUE(testing::Includes(locked.output, "--password-file")) << locked.output;
}

TEST(KrokiErrors, FullDiskWhileCompactingSaysSoWithoutAPasswordHint) {
  TempDir dir;
  const std::string database = dir.File("proje.db");
  ASSERT_EQ(KrokiAfter(dir, "db new " + ShellQuote(database)).exit_code, 0);
  const std::string before = testing::FileText(database);
  const auto full = KrokiAfter(dir, "db compact " + ShellQuote(database), "trap '' XFSZ; ulimit -f 16; ");
  EXPECT_EQ(full.exit_code, 1) << full.output;
  EXPECT_EQ(LineCount(full.output), 1) << full.output;
  EXPECT_EQ(full.output.rfind("kroki: " + database + ":", 0), 0u) << full.output;
  EXPECT_TRUE(testing::Includes(full.output, "No space left on device")) << full.output;
  EXPECT_FALSE(testing::Includes(full.output, "password")) << full.output;
  EXPECT_FALSE(testing::Includes(full.output, "kroki-tmp")) << full.output;
  EXPECT_EQ(testing::FileText(database), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1);
}

}  // namespace
}  // namespace kroki::cli
