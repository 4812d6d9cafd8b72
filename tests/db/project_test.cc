/*
 * Opens projects of many kinds, for writing and read-only, and checks both the result and what
 * happened to the file on disk. OpenProject upgrades an older layout, compacts the file when it
 * has it to itself and reports through a callback when it cannot. OpenProjectReadOnly must leave
 * the file and its folder as they were. Many tests therefore record the bytes, the inode or the
 * folder's names before the opening and compare them afterwards.
 */
#include "db/project.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "db/compact.h"
#include "db/names.h"
#include "db/schema.h"
#include "idle_connection.h"
#include "test_support.h"

namespace kroki::db {
namespace {

namespace fs = std::filesystem;

// For openings that must not skip the compaction.
void NoNotice(const std::string& message) { ADD_FAILURE() << "unexpected notice: " << message; }

// A project database from before the upgrade steps, with one profile.
void MakeOldProject(const std::string& path, const std::string& password) {
  // No schema version is set, so the file counts as layout version 0. The tables lack columns and
  // neighbours that the upgrade has to add, and the two rows show whether existing data survives
  // it.
  Database database(path, password, OpenMode::kCreate);
  database.Exec(R"sql(
    CREATE TABLE FIRMA (ID INTEGER PRIMARY KEY AUTOINCREMENT, PROJE_ADI TEXT, Komsuluk INTEGER, Doluluk INTEGER,
                        Oranti INTEGER);
    CREATE TABLE LAYERINFO (ID INTEGER PRIMARY KEY AUTOINCREMENT, FIRMAID INTEGER, LAYER_NAME TEXT);
    CREATE TABLE ParselGeo (Kimlik INTEGER PRIMARY KEY AUTOINCREMENT, ADI TEXT, ADA TEXT, PARSEL TEXT, ALAN REAL);
    CREATE TABLE PARSEL_NOKTA (ID INTEGER PRIMARY KEY AUTOINCREMENT, ADA INTEGER, PARSEL INTEGER, NoktaNo INTEGER);
    INSERT INTO FIRMA (PROJE_ADI, Doluluk) VALUES ('Eski proje', 100);
    INSERT INTO ParselGeo (ADI, ADA, PARSEL, ALAN) VALUES ('101/1', '101', '1', 250.5);
  )sql");
}

// A file that OpenProject must refuse, and leave as it was.
struct RefusedCase {
  const char* name;
  // Builds the file at a path where nothing exists yet, and has to close it before returning,
  // since the test reads its bytes next.
  std::function<void(const std::string& path)> make;
  const char* password;
  const char* message;  // a part of the error message
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class OpenProjectRefusesTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(OpenProjectRefusesTest, WithAClearMessageAndUnchanged) {
  const RefusedCase& c = GetParam();
  kroki::testing::TempDir dir;
  const std::string path = dir.File("proje.kdb");
  c.make(path);
  // Taken before the opening, so that an upgrade or a compaction begun before the refusal would
  // show as a difference.
  const std::string bytes = testing::FileText(path);
  try {
    OpenProject(path, c.password, NoNotice);
    FAIL() << "no error";
  } catch (const DbError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    // The message may not repeat the password. Cases without one are skipped, because a search for
    // an empty string succeeds at position 0 and the check would fail.
    if (*c.password) {
      EXPECT_EQ(message.find(c.password), std::string::npos) << message;
    }
  }
  EXPECT_EQ(testing::FileText(path), bytes);
  // A compaction that was started and given up would leave its temporary file beside the project.
  EXPECT_FALSE(fs::exists(CompactTempPath(path)));
}

// The same files have to be refused with the same messages when opened read-only.
TEST_P(OpenProjectRefusesTest, ReadOnlyWithAClearMessageAndUnchanged) {
  const RefusedCase& c = GetParam();
  kroki::testing::TempDir dir;
  const std::string path = dir.File("proje.kdb");
  c.make(path);
  const std::string bytes = testing::FileText(path);
  try {
    OpenProjectReadOnly(path, c.password);
    FAIL() << "no error";
  } catch (const DbError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
  EXPECT_EQ(testing::FileText(path), bytes);
}

// The message depends on the password as well as on the file. An encrypted project opened without
// a password is "not a project database", but with a wrong one the password is blamed, as it is
// when a password is given for a plain project. Plain text is reported as no database even with a
// password.
INSTANTIATE_TEST_SUITE_P(
    Files, OpenProjectRefusesTest,
    ::testing::Values(
        RefusedCase{"TextFile", [](const std::string& path) { std::ofstream(path) << "Ada Parsel Malik\n101 1 Ali\n"; },
                    "", "not a project database"},
        RefusedCase{"EmptyFile", [](const std::string& path) { std::ofstream{path}; }, "", "not a project database"},
        RefusedCase{"TextFileWithPassword",
                    [](const std::string& path) { std::ofstream(path) << "SQLite format 2 or so, but text\n"; },
                    "parola", "not a project database"},
        RefusedCase{"ForeignSqliteWithoutFirma",
                    [](const std::string& path) {
                      // A valid SQLite file, so the refusal has to come from the missing table
                      // FIRMA and not from the file format. The temporary connection closes at the
                      // end of the statement.
                      Database(path, "", OpenMode::kCreate)
                          .Exec(
                              "CREATE TABLE notlar (metin TEXT); "
                              "INSERT INTO notlar VALUES ('bir not')");
                    },
                    "", "no table FIRMA"},
        RefusedCase{"WrongPassword", [](const std::string& path) { CreateProjectDatabase(path, "dogru-parola"); },
                    "yanlis-parola", "password is wrong or missing"},
        RefusedCase{"MissingPassword", [](const std::string& path) { CreateProjectDatabase(path, "dogru-parola"); }, "",
                    "not a project database"},
        RefusedCase{"PasswordForAPlainFile", [](const std::string& path) { CreateProjectDatabase(path, ""); }, "parola",
                    "password is wrong or missing"},
        RefusedCase{"NewerSchema",
                    [](const std::string& path) {
                      CreateProjectDatabase(path, "");
                      Database database(path, "");
                      // One above the known version is the smallest that has to be refused; the
                      // layout itself is the current one, so the number alone decides.
                      SetSchemaVersion(database, kSchemaVersion + 1);
                    },
                    "", "newer than version"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OpenProject, MissingFileIsNamed) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("yok.kdb");
  try {
    OpenProject(path, "", NoNotice);
    FAIL() << "no error";
  } catch (const DbError& error) {
    EXPECT_EQ(std::string(error.what()), path + ": no such project database");
  }
  // SQLite can create a missing file on opening; a mistyped path must not leave an empty project
  // behind.
  EXPECT_FALSE(fs::exists(path));
}

TEST(OpenProject, UpgradesAnOldProject) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("eski.kdb");
  MakeOldProject(path, "parola");
  // A lock file left beside the project, with text in it, must not stop the opening, and it has to
  // be gone afterwards.
  std::ofstream(LockPath(path)) << "kilit";
  std::unique_ptr<Database> database = OpenProject(path, "parola", NoNotice);
  EXPECT_EQ(SchemaVersion(*database), kSchemaVersion);
  // None of these two columns and this table is made by MakeOldProject, so finding them proves
  // that the steps ran and not just that the version number was raised.
  EXPECT_TRUE(database->HasColumn(table::kFirma, "SABLONSOLALT_X"));
  EXPECT_TRUE(database->HasColumn(table::kParselGeo, "TABAKA"));
  EXPECT_TRUE(database->HasTable(table::kAKontrolList));
  // The old FIRMA had no such column, so the text in the existing profile can have come only from
  // the upgrade. The area of 250.5 below was there before and has to be kept.
  EXPECT_EQ(database->QueryValue("SELECT Tecavuznot FROM FIRMA"), Value{std::string("taşkın kullanımı vardır.")});
  EXPECT_EQ(database->QueryValue("SELECT ALAN FROM ParselGeo WHERE ADI = '101/1'"), Value{250.5});
  EXPECT_FALSE(fs::exists(LockPath(path)));
  // An unencrypted SQLite file begins with these 15 characters. Finding them would mean that the
  // file was rewritten without its password.
  EXPECT_NE(testing::FileText(path).compare(0, 15, "SQLite format 3"), 0) << "the file lost its encryption";
}

TEST(OpenProject, OpensANewProjectWithItsPassword) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("yeni.kdb");
  CreateProjectDatabase(path, "parola");
  std::unique_ptr<Database> database = OpenProject(path, "parola", NoNotice);
  EXPECT_EQ(database->Path(), path);
  EXPECT_EQ(database->QueryValue("SELECT count(*) FROM FIRMA"), Value{std::int64_t{1}});
  // The connection is usable for writing.
  database->Exec("INSERT INTO ada (adi, alan) VALUES ('101', 1000.0)");
  EXPECT_EQ(database->QueryValue("SELECT count(*) FROM ada"), Value{std::int64_t{1}});
}

TEST(OpenProject, GoesOnWithoutCompactionWhileAnotherProcessHasTheFile) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("proje.kdb");
  CreateProjectDatabase(path, "parola");
  // The inode tells whether the path still leads to the same file. Putting a compacted copy in its
  // place would change it, and the other connection would go on using the old file.
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  // Holds the project open from elsewhere for the rest of the test, which keeps OpenProject from
  // having the file to itself.
  IdleConnection other(path, "parola");
  ASSERT_TRUE(other.Open());
  std::vector<std::string> notices;
  std::unique_ptr<Database> database =
      OpenProject(path, "parola", [&](const std::string& message) { notices.push_back(message); });
  // Exactly one notice and no exception: a file in use costs the compaction, not the opening. The
  // insert below shows that the connection can write all the same.
  EXPECT_EQ(notices,
            std::vector<std::string>{"Error opening " + path + " for exclusive use. It is opened without compaction."});
  database->Exec("INSERT INTO ada (adi, alan) VALUES ('101', 1000.0)");
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced under the other connection";
}

// The names in a folder, to see that nothing was added beside the file.
std::vector<std::string> FolderNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // A directory iterator gives its entries in no fixed order, so two lists of the same folder
  // compare equal only after sorting.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(OpenProjectReadOnly, NeverWritesTheFile) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("proje.kdb");
  CreateProjectDatabase(path, "");
  {
    // Free space that a compaction would give back.
    Database database(path, "");
    database.Exec("CREATE TABLE bos (metin TEXT); INSERT INTO bos VALUES (zeroblob(200000)); DROP TABLE bos");
  }
  const std::string bytes = testing::FileText(path);
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  const std::vector<std::string> names = FolderNames(dir.Path());
  {
    // The inner scope closes the connection before the file is looked at again, so writes made on
    // closing would be noticed too.
    std::unique_ptr<Database> database = OpenProjectReadOnly(path, "");
    EXPECT_EQ(database->QueryValue("SELECT count(*) FROM FIRMA"), Value{std::int64_t{1}});
    // The connection itself refuses to write; it is not left to the callers to hold back.
    EXPECT_THROW(database->Exec("INSERT INTO ada (adi) VALUES ('101')"), DbError);
  }
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  // The time of change, down to nanoseconds, also shows a rewrite that put back the same bytes,
  // which the comparison of contents would miss.
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(testing::FileText(path), bytes);
  EXPECT_EQ(FolderNames(dir.Path()), names);
}

TEST(OpenProjectReadOnly, AnOlderLayoutIsLeftForAWritingOpen) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("eski.kdb");
  MakeOldProject(path, "");
  const std::string bytes = testing::FileText(path);
  try {
    // Upgrading would mean writing, so a read-only opening has to refuse version 0 and name the
    // command that does it. The whole message is compared, so a change of its wording has to be
    // made here too.
    OpenProjectReadOnly(path, "");
    FAIL() << "no error";
  } catch (const DbError& error) {
    EXPECT_EQ(std::string(error.what()), path +
                                             ": the project database has the older layout version 0; open it once "
                                             "for writing (kroki db upgrade) to bring it up to date");
  }
  EXPECT_EQ(testing::FileText(path), bytes);
}

// A process killed inside a transaction leaves its rollback journal; what
// was committed before is what a reader must see.
TEST(OpenProjectReadOnly, ReadsWhatWasCommittedBeforeAChangeWasCutShort) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("proje.kdb");
  CreateProjectDatabase(path, "");
  // The child process stops in the middle of a transaction. With a cache of one page SQLite has to
  // write changed pages to the file before any commit, saving the old ones in the journal first.
  // Ending through os._exit skips the clean-up that would roll back and remove the journal. With
  // isolation_level=None the explicit BEGIN is the one transaction.
  const auto killed = kroki::testing::Run(kroki::testing::Python() +
                                          " -c \"import os, sqlite3, sys\n"
                                          "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                          "c.execute('PRAGMA cache_size=1')\n"
                                          "c.execute('BEGIN')\n"
                                          "for i in range(2000):\n"
                                          "    c.execute('INSERT INTO ada (adi) VALUES (?)', (str(i) * 50,))\n"
                                          "os._exit(0)\" " +
                                          kroki::testing::ShellQuote(path));
  ASSERT_EQ(killed.exit_code, 0) << killed.output;
  // Without the journal on disk the test would prove nothing, so it stops here and does not pass
  // by chance.
  ASSERT_TRUE(fs::exists(path + "-journal")) << "no change was cut short";
  std::unique_ptr<Database> database = OpenProjectReadOnly(path, "");
  // None of the 2000 inserts was committed, so the count has to be 0. Reading the file without
  // regard to the journal could show some of those rows or a damaged table, which the integrity
  // check below would report.
  EXPECT_EQ(database->QueryValue("SELECT count(*) FROM ada"), Value{std::int64_t{0}});
  EXPECT_EQ(database->QueryValue("PRAGMA integrity_check"), Value{std::string("ok")});
}

}  // namespace
}  // namespace kroki::db
