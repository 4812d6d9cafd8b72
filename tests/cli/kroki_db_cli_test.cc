// The project-database commands of the kroki program as a user runs them:
// db, settings, roles, layers, blocks and sample --db.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "db/roles.h"
#include "test_support.h"

namespace kroki::cli {
namespace {

using testing::KrokiBinary;
using testing::Run;
using testing::ShellQuote;
using testing::TempDir;

// Runs kroki with a configuration folder of the test's own (so that the
// user's configuration file is never read) and without a password in the
// environment unless `environment` sets one. With quiet, standard error is
// dropped, so that the output holds standard output alone.
testing::CommandResult Kroki(const TempDir& dir, const std::string& arguments, const std::string& environment = "",
                             bool quiet = false) {
  // The "-u" option removes a password inherited from the caller's shell, and env applies it
  // before the assignments, so a KROKI_DB_PASSWORD given in `environment` still reaches kroki.
  // `environment` and `arguments` go into the shell line as they are: callers quote paths and
  // values themselves.
  const std::string command = "env -u KROKI_DB_PASSWORD XDG_CONFIG_HOME=" + ShellQuote(dir.File("config")) + " " +
                              environment + " " + ShellQuote(KrokiBinary()) + " " + arguments;
  // The redirection sits inside the parentheses, so one applied to the whole command from outside
  // cannot bring the dropped text back. Tests that compare the output exactly pass quiet; tests
  // that look for a message leave it off.
  return Run(quiet ? "( " + command + " 2>/dev/null )" : command);
}

using testing::Lines;

// Follows settings from the defaults of a new database through one write to several columns, then
// through the two commands that rework the file. Column names match in any letter case.
TEST(KrokiDbCli, NewDatabaseSettingsReadAndWrite) {
  TempDir dir;
  const std::string db = ShellQuote(dir.File("proje.db"));
  const auto created = Kroki(dir, "db new " + db);
  ASSERT_EQ(created.exit_code, 0) << created.output;

  // Run with quiet because the next check compares the whole output: the bare value and one line
  // end, without the column name.
  const auto tampon = Kroki(dir, "settings get " + db + " Tampon", "", true);
  ASSERT_EQ(tampon.exit_code, 0) << tampon.output;
  EXPECT_EQ(tampon.output, "30\n");

  // Four columns are set by one command. The IL assignment is quoted as a whole because its value
  // holds a space and single quotes, which must arrive unchanged. "MUHTAR=" has nothing after the
  // sign and is still accepted: it stores an empty text.
  const auto set =
      Kroki(dir, "settings set " + db + " Tampon=25 ebOran=1.5 " + ShellQuote("IL=İzmir 'merkez'") + " MUHTAR=");
  ASSERT_EQ(set.exit_code, 0) << set.output;

  // Written as "Tampon" and "ebOran", read back as "tampon" and "EBOran": the lookup must not
  // depend on the case used when writing.
  EXPECT_EQ(Kroki(dir, "settings get " + db + " tampon", "", true).output, "25\n");
  EXPECT_EQ(Kroki(dir, "settings get " + db + " EBOran", "", true).output, "1.5\n");
  // Without a column name the command prints COLUMN=VALUE lines. Koor_digit was not set above, so
  // the list must hold untouched columns as well as changed ones.
  const auto all = Kroki(dir, "settings get " + db, "", true);
  ASSERT_EQ(all.exit_code, 0) << all.output;
  EXPECT_TRUE(testing::Includes(all.output, "IL=İzmir 'merkez'\n")) << all.output;
  EXPECT_TRUE(testing::Includes(all.output, "Koor_digit=100\n")) << all.output;
  EXPECT_TRUE(testing::Includes(all.output, "MUHTAR=\n")) << all.output;

  // Compaction and upgrade keep the settings.
  ASSERT_EQ(Kroki(dir, "db compact " + db).exit_code, 0);
  // The database was made by the same program a moment ago; upgrading it must still end with exit
  // code 0 and leave Tampon at 25.
  const auto upgrade = Kroki(dir, "db upgrade " + db);
  ASSERT_EQ(upgrade.exit_code, 0) << upgrade.output;
  EXPECT_EQ(Kroki(dir, "settings get " + db + " Tampon", "", true).output, "25\n");
}

// Exit code 2 means that the command line itself is refused, while 1 is used elsewhere in these
// tests for a well-formed command that fails. A script can tell the two apart, so a new refusal
// belongs in this table only if it gives 2.
TEST(KrokiDbCli, BadArgumentsGiveExitCodeTwoAndAClearMessage) {
  TempDir dir;
  const std::string db = ShellQuote(dir.File("proje.db"));
  ASSERT_EQ(Kroki(dir, "db new " + db).exit_code, 0);
  struct Case {
    std::string arguments;
    std::string message;  // part of the output
  };
  // The DROP TABLE value is quoted so that the shell does not split it at the semicolon; kroki
  // gets it as one argument and refuses it because Tampon takes a whole number. The role cases
  // cover an unknown flag, a flag value other than 0 or 1, a height that is no number and a
  // missing flag.
  const Case cases[] = {
      {"settings get " + db + " Yok", "has no column \"Yok\""},
      {"settings set " + db + " Yok=1", "has no column \"Yok\""},
      {"settings set " + db + " " + ShellQuote("Tampon=1; DROP TABLE FIRMA"), "is not a whole number"},
      {"settings set " + db + " Tampon", "COLUMN=VALUE"},
      {"settings set " + db + " EBOran=bir", "is not a number"},
      {"settings set " + db + " ID=5", "ID"},
      {"roles set " + db + " ADA OLMAYAN", "\"OLMAYAN\" is not a layer role flag"},
      {"roles set " + db + " ADA ADA_ALAN=2", "ADA_ALAN takes 0 or 1"},
      {"roles set " + db + " ADA YaziBoyu=abc", "YaziBoyu takes a number"},
      {"roles set " + db + " ADA", "FLAG"},
      {"db", ""},
      {"blocks " + db, "DRAWING"},
  };
  for (const Case& c : cases) {
    const auto result = Kroki(dir, c.arguments);
    EXPECT_EQ(result.exit_code, 2) << c.arguments << "\n" << result.output;
    EXPECT_TRUE(testing::Includes(result.output, c.message)) << c.arguments << "\n" << result.output;
  }
  // Nothing was changed by the refused commands.
  EXPECT_EQ(Kroki(dir, "settings get " + db + " Tampon", "", true).output, "30\n");
  // A new database has no role rows, so an empty list shows that no refused "roles set" left an
  // ADA row behind.
  EXPECT_EQ(Kroki(dir, "roles list " + db, "", true).output, "");
}

// A text height is a finite number above 0: anything else is refused with
// the key's name, and the row keeps the height it had.
TEST(KrokiDbCli, RolesSetRefusesTextHeightsThatAreNotFiniteOrNotAboveZero) {
  TempDir dir;
  const std::string db = ShellQuote(dir.File("proje.db"));
  ASSERT_EQ(Kroki(dir, "db new " + db).exit_code, 0);
  // The row that the refused commands must leave alone: height 2.5 and the PARSELNO flag, both
  // compared again at the end.
  ASSERT_EQ(Kroki(dir, "roles set " + db + " PNO PARSELNO YaziBoyu=2.5").exit_code, 0);
  struct Case {
    std::string value;
    std::string message;
  };
  // The messages show three separate checks. Text that gives no usable number fails first, and
  // 1e999 belongs here because it is too large for a double. "nan" and "inf" do parse and fail as
  // not finite. The rest must be above 0, which -0.0 is not, since it compares equal to 0. The
  // message repeats the value as typed.
  const Case cases[] = {
      {"nan", "YaziBoyu takes a finite number, not \"nan\""},
      {"-nan", "YaziBoyu takes a finite number, not \"-nan\""},
      {"inf", "YaziBoyu takes a finite number, not \"inf\""},
      {"1e999", "YaziBoyu takes a number, not \"1e999\""},
      {"-5", "YaziBoyu takes a text height above 0, not \"-5\""},
      {"0", "YaziBoyu takes a text height above 0, not \"0\""},
      {"-0.0", "YaziBoyu takes a text height above 0, not \"-0.0\""},
  };
  for (const Case& c : cases) {
    const auto result = Kroki(dir, "roles set " + db + " PNO YaziBoyu=" + ShellQuote(c.value));
    EXPECT_EQ(result.exit_code, 2) << c.value << "\n" << result.output;
    EXPECT_TRUE(testing::Includes(result.output, c.message)) << c.value << "\n" << result.output;
  }
  // A listed row is the layer name, the height and the flags, parted by tabs, with spaces between
  // flags.
  EXPECT_EQ(Kroki(dir, "roles list " + db, "", true).output, "PNO\tYaziBoyu=2.5\tPARSELNO\n");
}

TEST(KrokiDbCli, RoleRowsAreSetAndListed) {
  TempDir dir;
  const std::string db = ShellQuote(dir.File("proje.db"));
  ASSERT_EQ(Kroki(dir, "db new " + db).exit_code, 0);
  // The flag may be typed in lower case, and a bare flag means the same as FLAG=1. The list
  // further down shows the flags in an order of its own, KROKI_LAYER before ADA_ALAN, not in the
  // order typed here.
  ASSERT_EQ(Kroki(dir, "roles set " + db + " ADA ada_alan KROKI_LAYER YaziBoyu=2.5").exit_code, 0);
  // The quotes keep the layer name with its space one argument. No height is given, so the row is
  // listed with YaziBoyu=0, although typing 0 as a height is refused.
  ASSERT_EQ(Kroki(dir, "roles set " + db + " " + ShellQuote("YOL KENARI") + " KOMSU_ALAN DIS_LAYER=1").exit_code, 0);
  EXPECT_EQ(Kroki(dir, "roles list " + db, "", true).output,
            "ADA\tYaziBoyu=2.5\tKROKI_LAYER ADA_ALAN\nYOL KENARI\tYaziBoyu=0\tDIS_LAYER KOMSU_ALAN\n");

  // "roles set" changes only what it names: after KROKI_LAYER=0 the row keeps its height 2.5 and
  // its ADA_ALAN flag.
  ASSERT_EQ(Kroki(dir, "roles set " + db + " ADA KROKI_LAYER=0").exit_code, 0);
  EXPECT_EQ(Lines(Kroki(dir, "roles list " + db, "", true).output)[0], "ADA\tYaziBoyu=2.5\tADA_ALAN");

  // A profile that does not exist fails.
  const auto missing = Kroki(dir, "roles list " + db + " --profile 42");
  // The option is well formed but the database has no such profile, so this is a failure (1), not
  // a bad argument (2).
  EXPECT_EQ(missing.exit_code, 1) << missing.output;
  EXPECT_TRUE(testing::Includes(missing.output, "42")) << missing.output;

  // "Sil" asks; No (the default) keeps the rows, --yes deletes them.
  const auto kept = Kroki(dir, "roles clear " + db);
  // Keeping the rows is a valid outcome of the question, so it ends with exit code 0.
  EXPECT_EQ(kept.exit_code, 0) << kept.output;
  EXPECT_TRUE(testing::Includes(kept.output, "Tüm tabaka ayarları silinecek. Onaylıyor musunuz?")) << kept.output;
  EXPECT_EQ(Lines(Kroki(dir, "roles list " + db, "", true).output).size(), 2u);
  ASSERT_EQ(Kroki(dir, "roles clear --yes " + db).exit_code, 0);
  EXPECT_EQ(Kroki(dir, "roles list " + db, "", true).output, "");
}

TEST(KrokiDbCli, SampleDatabaseFitsTheSampleDrawing) {
  TempDir dir;
  const std::string drawing = ShellQuote(dir.File("proje.ncz"));
  const std::string db = ShellQuote(dir.File("proje.db"));
  const auto sample = Kroki(dir, "sample --blocks 12 --seed 3 " + drawing + " --db " + db);
  ASSERT_EQ(sample.exit_code, 0) << sample.output;

  // The block list: every block, sorted as text, no role message.
  const auto blocks = Kroki(dir, "blocks " + db + " " + drawing);
  ASSERT_EQ(blocks.exit_code, 0) << blocks.output;
  const std::vector<std::string> names = Lines(blocks.output);
  // Standard error is not dropped in this run, so a message about an unmarked layer role would add
  // a line and break the count of 12. This is how the test shows that the sample's role rows fit
  // its drawing.
  ASSERT_EQ(names.size(), 12u) << blocks.output;
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), db::BlockNameLess)) << blocks.output;
  EXPECT_EQ(names.front(), "101");
  // The sample numbers its blocks from 101, so 12 blocks end at 101 + 11 = 112.
  EXPECT_EQ(names.back(), "112");

  // Each row is looked for on its own, so the sample may hold further rows and list them in
  // another order.
  const std::string roles = Kroki(dir, "roles list " + db, "", true).output;
  for (const char* row : {"ADA\tYaziBoyu=0\tKROKI_LAYER ADA_ALAN\n", "PARSELNO\tYaziBoyu=2.5\tKROKI_LAYER PARSELNO\n",
                          "YOL\tYaziBoyu=0\tDIS_LAYER KOMSU_ALAN\n", "NOKTA\tYaziBoyu=1.2\tKROKI_LAYER NOKTANO\n"}) {
    EXPECT_TRUE(testing::Includes(roles, row)) << row << "\n" << roles;
  }

  // A second sample does not write over the database.
  const auto again = Kroki(dir, "sample --blocks 1 " + ShellQuote(dir.File("b.ncz")) + " --db " + db);
  // b.ncz is a new name, so the existing database is what stands in the way. The command must
  // refuse before it leaves a drawing without a matching database.
  EXPECT_EQ(again.exit_code, 2) << again.output;
  EXPECT_FALSE(std::filesystem::exists(dir.File("b.ncz")));
}

TEST(KrokiDbCli, LayerUpdateKeepsRowsInStepWithTheDrawing) {
  TempDir dir;
  const std::string drawing_path = dir.File("proje.ncz");
  const std::string drawing = ShellQuote(drawing_path);
  const std::string db = ShellQuote(dir.File("proje.db"));
  ASSERT_EQ(Kroki(dir, "sample --blocks 2 " + drawing + " --db " + db).exit_code, 0);
  // ESKI1 and ESKI2 are rows for layers that the sample drawing lacks, so the update has to remove
  // them.
  ASSERT_EQ(Kroki(dir, "roles set " + db + " ESKI1 ADA_ALAN").exit_code, 0);
  ASSERT_EQ(Kroki(dir, "roles set " + db + " ESKI2 NOKTANO").exit_code, 0);
  // Time and size are taken before the update and compared after it; the command may read the
  // drawing but must not write it.
  const auto before = std::filesystem::last_write_time(drawing_path);
  const auto size = std::filesystem::file_size(drawing_path);

  const auto update = Kroki(dir, "layers update " + db + " " + drawing, "", true);
  ASSERT_EQ(update.exit_code, 0) << update.output;
  // The 0 is a layer's name, not a count: each such line names one layer, as "Added PINDEX_1000"
  // does.
  EXPECT_TRUE(testing::Includes(update.output, "Added 0\n")) << update.output;
  EXPECT_TRUE(testing::Includes(update.output, "Added PINDEX_1000\n")) << update.output;
  EXPECT_TRUE(testing::Includes(update.output, "Removed ESKI1\nRemoved ESKI2\n")) << update.output;
  EXPECT_TRUE(testing::Includes(update.output, "2 blocks")) << update.output;

  const std::string roles = Kroki(dir, "roles list " + db, "", true).output;
  EXPECT_FALSE(testing::Includes(roles, "ESKI1")) << roles;
  // A row added by the update has height 0 and no flags, so the line ends right after the second
  // tab.
  EXPECT_TRUE(testing::Includes(roles, "PINDEX_1000\tYaziBoyu=0\t\n")) << roles;
  // The drawing is not saved.
  EXPECT_EQ(std::filesystem::last_write_time(drawing_path), before);
  EXPECT_EQ(std::filesystem::file_size(drawing_path), size);
}

TEST(KrokiDbCli, MissingRolesAreReportedOnStandardError) {
  TempDir dir;
  const std::string drawing = ShellQuote(dir.File("proje.ncz"));
  const std::string db = ShellQuote(dir.File("proje.db"));
  // Made without --db, and the database below comes from "db new", so none of the drawing's layers
  // has a role.
  ASSERT_EQ(Kroki(dir, "sample --blocks 1 " + drawing).exit_code, 0);
  ASSERT_EQ(Kroki(dir, "db new " + db).exit_code, 0);
  // Missing roles are a notice, not a failure: exit code 0 and nothing on standard output, so a
  // script reading the block list never takes a message for a block name.
  const auto quiet = Kroki(dir, "blocks " + db + " " + drawing, "", true);
  EXPECT_EQ(quiet.exit_code, 0) << quiet.output;
  EXPECT_EQ(quiet.output, "");
  const auto all = Kroki(dir, "blocks " + db + " " + drawing);
  EXPECT_TRUE(testing::Includes(all.output, "Ada Alan Tabakası İşaretlenmemiş..!!!")) << all.output;
  EXPECT_TRUE(testing::Includes(all.output, "Eski Parsel Numarası Tabakası İşaretlenmemiş..!!!")) << all.output;
}

TEST(KrokiDbCli, EncryptedDatabaseNeedsItsPassword) {
  TempDir dir;
  const std::string db = ShellQuote(dir.File("gizli.db"));
  const std::string secret = "Gizli-Şifre 42";
  // The password holds a space and letters outside ASCII, so the assignment's value must be quoted
  // to survive the shell.
  const std::string with_password = "KROKI_DB_PASSWORD=" + ShellQuote(secret);
  ASSERT_EQ(Kroki(dir, "db new " + db, with_password).exit_code, 0);
  // Encrypted: the file does not start with the SQLite header.
  std::ifstream file(dir.File("gizli.db"), std::ios::binary);
  // An unencrypted SQLite 3 file begins with these 15 characters and a zero byte; only the
  // characters are compared.
  std::string header(15, '\0');
  file.read(header.data(), 15);
  EXPECT_NE(header, "SQLite format 3");

  const auto read = Kroki(dir, "settings get " + db + " Tampon", with_password, true);
  EXPECT_EQ(read.exit_code, 0) << read.output;
  EXPECT_EQ(read.output, "30\n");

  // Reading and upgrading must fail alike without the password, each with one line that names the
  // file and mentions the password.
  for (const std::string& arguments : {"settings get " + db + " Tampon", "roles list " + db, "db upgrade " + db}) {
    const auto refused = Kroki(dir, arguments);
    EXPECT_EQ(refused.exit_code, 1) << arguments << "\n" << refused.output;
    EXPECT_EQ(Lines(refused.output).size(), 1u) << refused.output;
    EXPECT_TRUE(testing::Includes(refused.output, "gizli.db")) << refused.output;
    EXPECT_TRUE(testing::Includes(refused.output, "password")) << refused.output;
  }
  const auto wrong = Kroki(dir, "settings get " + db + " Tampon", "KROKI_DB_PASSWORD=yanlis");
  EXPECT_EQ(wrong.exit_code, 1) << wrong.output;
  // The error must not repeat the password that was tried, since error output often ends up in
  // logs.
  EXPECT_FALSE(testing::Includes(wrong.output, "yanlis")) << wrong.output;

  // The password from a file, and from the configuration file.
  std::ofstream(dir.File("sifre.txt")) << secret << "\n";
  // The file ends with a line end that is not part of the password; the database opens only if it
  // is cut off.
  EXPECT_EQ(Kroki(dir, "settings get " + db + " Tampon --password-file " + ShellQuote(dir.File("sifre.txt")), "", true)
                .output,
            "30\n");
  // This is the folder XDG_CONFIG_HOME points to in every run here. It gets its configuration file
  // only now, so the refusals above ran without one.
  std::filesystem::create_directories(dir.File("config") + "/kroki");
  std::ofstream(dir.File("config") + "/kroki/kroki.conf") << "# kroki\ndb_password = " << secret << "\n";
  // Neither the environment nor an option gives a password here, so the value comes from
  // kroki.conf, with the comment line skipped and the inner space kept.
  const auto configured = Kroki(dir, "settings get " + db + " Tampon", "", true);
  EXPECT_EQ(configured.output, "30\n");
  // The environment wins over the configuration file.
  EXPECT_EQ(Kroki(dir, "settings get " + db + " Tampon", "KROKI_DB_PASSWORD=yanlis").exit_code, 1);
}

}  // namespace
}  // namespace kroki::cli
