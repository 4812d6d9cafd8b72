/*
 * Checks that compacting a database frees its unused space without changing what it holds, and
 * that a compaction that cannot be done leaves the file byte for byte as it was. MakeDatabase
 * builds a file in which half of the rows are deleted, and Content turns what must survive into
 * one string to compare before and after. The later tests put another user on the file, a
 * connection or a bare lock, and expect an error instead of a replaced file. Both helpers close
 * their connection before they return, which matters because a connection of this process also
 * keeps Compact out.
 */
#include "db/compact.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "db/database.h"
#include "idle_connection.h"
#include "test_support.h"

namespace kroki::db {
namespace {

namespace fs = std::filesystem;

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A database with rows, an index, a view, an AUTOINCREMENT counter, a user
// version and much free space (half of its rows deleted).
void MakeDatabase(const std::string& path, const std::string& password) {
  Database database(path, password, OpenMode::kCreate);
  database.Exec(
      "CREATE TABLE ParselGeo (Kimlik INTEGER PRIMARY KEY AUTOINCREMENT, ADI TEXT, ALAN REAL);"
      "CREATE INDEX ParselGeo_ADI ON ParselGeo (ADI);"
      "CREATE VIEW buyuk AS SELECT ADI FROM ParselGeo WHERE ALAN > 500;"
      "PRAGMA user_version = 12;");
  Transaction transaction(database);
  Statement insert = database.Prepare("INSERT INTO ParselGeo (ADI, ALAN) VALUES (?1, ?2)");
  // The 200 extra characters make the rows, and their copies in the index, fill far more than a
  // few pages, so that freed space shows in the file size. ALAN runs from 0.5 to 1000.
  for (int i = 1; i <= 2000; ++i) insert.BindAll("101/" + std::to_string(i) + std::string(200, 'x'), i * 0.5).Run();
  // Leaves the 1000 odd keys, the greatest being 1999, while the AUTOINCREMENT counter stays at
  // 2000. A copy that only inserted the rows again would end with a counter of 1999, which Content
  // would show.
  database.Exec("DELETE FROM ParselGeo WHERE Kimlik % 2 = 0");
  transaction.Commit();
}

// What compaction must keep: schema, rows, the counter and the version.
std::string Content(const std::string& path, const std::string& password) {
  // Read-only, so that taking the content cannot itself change the file under test.
  Database database(path, password, OpenMode::kReadOnly);
  std::string content;
  // The root page of a table or index is left out because a rebuild may move it. The sorting keeps
  // the order of the schema's own rows from counting.
  Statement schema = database.Prepare("SELECT type, name, sql FROM sqlite_master ORDER BY type, name");
  while (schema.Step()) content += schema.Text(0) + "|" + schema.Text(1) + "|" + schema.Text(2) + "\n";
  Statement rows = database.Prepare("SELECT Kimlik, ADI, ALAN FROM ParselGeo ORDER BY Kimlik");
  while (rows.Step()) content += rows.Text(0) + "|" + rows.Text(1) + "|" + rows.Text(2) + "\n";
  // std::get throws if the value is not an integer, so a lost counter fails the test instead of
  // reading as 0.
  content += "seq=" + std::to_string(std::get<std::int64_t>(database.QueryValue("SELECT seq FROM sqlite_sequence")));
  content += " user_version=" + std::to_string(std::get<std::int64_t>(database.QueryValue("PRAGMA user_version")));
  return content;
}

TEST(CompactPaths, ReplaceTheExtension) {
  struct Case {
    const char* path;
    const char* temp;
    const char* lock;
  };
  // Only the last extension is replaced, so ada.105.kdb keeps its .105. A dot in a folder name is
  // no extension: /veri.d/proje gets its endings appended. The temp file keeps the extension of
  // the database, the lock file ends in .ldb for .mdb and .kdb alike.
  const Case cases[] = {
      {"/veri/proje.kdb", "/veri/proje.temp.kdb", "/veri/proje.ldb"},
      {"/veri/Tuvan.mdb", "/veri/Tuvan.temp.mdb", "/veri/Tuvan.ldb"},
      {"/veri.d/proje", "/veri.d/proje.temp", "/veri.d/proje.ldb"},
      {"göl/ada.105.kdb", "göl/ada.105.temp.kdb", "göl/ada.105.ldb"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompactTempPath(c.path), c.temp) << c.path;
    EXPECT_EQ(LockPath(c.path), c.lock) << c.path;
  }
}

struct PasswordCase {
  // Becomes the end of the test's name, where GoogleTest takes only letters, digits and
  // underscores.
  const char* name;
  const char* password;
};

// GoogleTest finds this by argument-dependent lookup; without it a failure would print the raw
// bytes of the struct.
void PrintTo(const PasswordCase& c, std::ostream* out) { *out << c.name; }

class CompactDataTest : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(CompactDataTest, KeepsTheDataAndFreesTheSpace) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("proje.kdb");
  const std::string password = GetParam().password;
  MakeDatabase(path, password);
  const std::string before = Content(path, password);
  const auto size_before = fs::file_size(path);
  Compact(path, password);
  EXPECT_EQ(Content(path, password), before);
  // Half of the rows are gone, so a rebuilt file should be near half the size; three quarters
  // leaves room for pages that are not full.
  EXPECT_LT(fs::file_size(path), size_before * 3 / 4);
  EXPECT_FALSE(fs::exists(CompactTempPath(path)));
}

TEST_P(CompactDataTest, EncryptionStaysAsItWas) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("proje.kdb");
  const std::string password = GetParam().password;
  MakeDatabase(path, password);
  Compact(path, password);
  // The length 16 is given because the header ends in a null byte, at which a string built from
  // the bare literal would stop. An encrypted file must not start with this header.
  const bool plain = testing::FileText(path).compare(0, 16, std::string("SQLite format 3\0", 16)) == 0;
  EXPECT_EQ(plain, password.empty());
  if (!password.empty()) {
    // The constructor itself has to fail, as no statement is run on these connections.
    EXPECT_THROW(Database(path, ""), DbError);
    EXPECT_THROW(Database(path, password + "x"), DbError);
  }
}

INSTANTIATE_TEST_SUITE_P(Passwords, CompactDataTest,
                         ::testing::Values(PasswordCase{"Plain", ""}, PasswordCase{"Encrypted", "gizli parola"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Compact, RemovesLeftoverTempAndLockFiles) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("proje.kdb");
  MakeDatabase(path, "");
  WriteFile(CompactTempPath(path), "yarım kalmış kopya");
  WriteFile(LockPath(path), "kilit");
  Compact(path, "");
  EXPECT_FALSE(fs::exists(CompactTempPath(path)));
  EXPECT_FALSE(fs::exists(LockPath(path)));
  Database database(path, "");
  // Half of the 2000 inserted rows; the text that lay in the temp file must not have ended up in
  // the database.
  EXPECT_EQ(database.QueryValue("SELECT count(*) FROM ParselGeo"), Value{std::int64_t{1000}});
}

TEST(Compact, TempThatCannotBeRemovedFailsNamingIt) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("proje.kdb");
  MakeDatabase(path, "");
  const std::string bytes = testing::FileText(path);
  // A folder in the temp file's place cannot be unlinked.
  fs::create_directories(fs::path(CompactTempPath(path)) / "dolu");
  try {
    Compact(path, "");
    // FAIL records the failure and returns from the test, so the catch below cannot take it for
    // the expected error.
    FAIL() << "no error";
  } catch (const DbError& error) {
    EXPECT_NE(std::string(error.what()).find(CompactTempPath(path)), std::string::npos) << error.what();
  }
  EXPECT_EQ(testing::FileText(path), bytes);
}

TEST(Compact, FailureLeavesTheOriginalAndNoTemp) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("proje.kdb");
  MakeDatabase(path, "parola");
  const std::string bytes = testing::FileText(path);
  // The file was made with another password, so the failure comes from reading the original, not
  // from a lock.
  EXPECT_THROW(Compact(path, "yanlış"), DbError);
  EXPECT_EQ(testing::FileText(path), bytes);
  EXPECT_FALSE(fs::exists(CompactTempPath(path)));
}

TEST(Compact, FollowsALinkAndKeepsTheMode) {
  kroki::testing::TempDir dir;
  fs::create_directories(dir.Path() / "arsiv");
  const std::string real = dir.File("arsiv/proje.kdb");
  MakeDatabase(real, "");
  // Narrower than what a usual umask gives a new file, so a replacement made with default
  // permissions would be noticed.
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
  const std::string before = Content(real, "");
  const std::string link = dir.File("proje.kdb");
  // A relative target counts from the folder of the link, not from the working directory of the
  // test.
  fs::create_symlink("arsiv/proje.kdb", link);
  Compact(link, "");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Content(real, ""), before);
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  // The database is the one entry in its folder: no temp, lock or journal file stays beside the
  // real file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path() / "arsiv"), fs::directory_iterator()), 1);
}

TEST(Compact, MissingFileFailsAtOnce) {
  kroki::testing::TempDir dir;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(Compact(dir.File("yok.kdb"), ""), DbError);
  // Well under the 900 milliseconds that a file in use takes at least, so a missing file is not
  // tried again and again.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

// A connection that another process keeps open between its statements
// holds no SQLite lock; replacing the file under it would cut it off from
// the project (its later writes go to a deleted file or fail).
TEST(Compact, LeavesAFileAloneThatAnotherProcessHasOpen) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("proje.kdb");
  MakeDatabase(path, "");
  const std::string bytes = testing::FileText(path);
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  // Started after MakeDatabase has closed its connection, since the forked child shares the
  // descriptors this process has open.
  IdleConnection other(path, "");
  ASSERT_TRUE(other.Open());
  const auto start = std::chrono::steady_clock::now();
  try {
    Compact(path, "");
    FAIL() << "compacted under an open connection";
  } catch (const FileInUseError& error) {
    EXPECT_EQ(std::string(error.what()), "Error opening " + path + " for exclusive use.");
  }
  // A lower bound: Compact has to keep trying for a while before it reports the file as in use.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  // A rename of a copy over the path would give another inode, which comparing bytes alone could
  // miss.
  EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
  EXPECT_EQ(testing::FileText(path), bytes);
  EXPECT_FALSE(fs::exists(CompactTempPath(path)));
}

TEST(Compact, AConnectionOfThisProcessCountsToo) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("proje.kdb");
  MakeDatabase(path, "");
  Database open(path, "");
  EXPECT_THROW(Compact(path, ""), FileInUseError);
  // The refused compaction must leave the open connection working on the same rows.
  EXPECT_EQ(open.QueryValue("SELECT count(*) FROM ParselGeo"), Value{std::int64_t{1000}});
}

// A child process that holds a file, killed with its children when the
// test ends.
class Holder {
 public:
  explicit Holder(const std::vector<std::string>& argv) {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setpgid(0, 0);
      std::vector<char*> args;
      // The pointers refer to the strings in argv, which live until execvp replaces the process;
      // execvp needs the closing null pointer and does not write to the strings.
      for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
      args.push_back(nullptr);
      ::execvp(args[0], args.data());
      ::_exit(127);
    }
  }
  ~Holder() {
    // After a failed fork pid_ is -1, and kill with -1 would signal every process this one may
    // signal. The group is killed because the sleep started by flock inherits the locked
    // descriptor and would keep the lock; the second kill reaches a child that has not made its
    // own group yet.
    if (pid_ > 0) {
      ::kill(-pid_, SIGKILL);
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // A copy would kill and wait for the same process id again, which may by then belong to another
  // process.
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

 private:
  pid_t pid_ = -1;
};

// True while another process holds a flock or a record lock on the file.
bool HeldByAnother(const std::string& path) {
  // Closing this descriptor drops the record locks this process has on the file, so call it only
  // while this process has no connection to it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Does not wait. If the lock is granted, closing the descriptor gives it back.
  bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  struct flock query {};
  query.l_type = F_WRLCK;
  query.l_whence = SEEK_SET;
  // F_GETLK takes no lock; it reports one of another process that would conflict, or sets F_UNLCK
  // if there is none. The zeroed start and length cover the whole file.
  if (!held && ::fcntl(fd, F_GETLK, &query) == 0) held = query.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

struct HolderCase {
  const char* name;
  // A plain function pointer, so the lambdas in the list below must not capture anything.
  std::vector<std::string> (*argv)(const std::string& path);
};

void PrintTo(const HolderCase& c, std::ostream* out) { *out << c.name; }

class CompactHeldTest : public ::testing::TestWithParam<HolderCase> {};

TEST_P(CompactHeldTest, FailsAfterTenAttempts) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("proje.kdb");
  MakeDatabase(path, "");
  const std::string bytes = testing::FileText(path);
  Holder holder(GetParam().argv(path));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The holder needs time to start. Beginning earlier could let Compact finish before the file is
  // locked.
  while (!HeldByAnother(path) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Tells a holder that never started, for example because flock is not installed, from a fault in
  // Compact.
  ASSERT_TRUE(HeldByAnother(path)) << "the holder did not take the file";

  const auto start = std::chrono::steady_clock::now();
  try {
    Compact(path, "");
    FAIL() << "no error";
  } catch (const DbError& error) {
    EXPECT_EQ(std::string(error.what()), "Error opening " + path + " for exclusive use.");
  }
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(900));
  // Far below the 30 seconds the holder sleeps, so Compact has to give up, not wait for the lock
  // to go.
  EXPECT_LT(took, std::chrono::milliseconds(3000));
  EXPECT_EQ(testing::FileText(path), bytes);
}

INSTANTIATE_TEST_SUITE_P(Holders, CompactHeldTest,
                         ::testing::Values(HolderCase{"Flock",
                                                      [](const std::string& path) {
                                                        // The flock program holds its lock while the command
                                                        // it starts runs, here for up to 30 seconds.
                                                        return std::vector<std::string>{"flock", path, "sleep", "30"};
                                                      }},
                                           HolderCase{"SqliteExclusiveTransaction",
                                                      [](const std::string& path) {
                                                        // Takes SQLite's record locks and no flock. With
                                                        // isolation_level=None Python opens no transaction
                                                        // of its own, so BEGIN EXCLUSIVE is passed on as
                                                        // written.
                                                        return std::vector<std::string>{
                                                            kroki::testing::Python(), "-c",
                                                            "import sqlite3, sys, time\n"
                                                            "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                                            "c.execute('BEGIN EXCLUSIVE')\n"
                                                            "time.sleep(30)\n",
                                                            path};
                                                      }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kroki::db
