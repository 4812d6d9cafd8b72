/*
 * Checks the lock that tells whether a project database is in use: connections hold it shared, and
 * exclusive use is granted only while nobody else has the file. Within one process the lock is
 * shared through a single descriptor, so the tests compare descriptors and let connections join an
 * exclusive holder. Across processes, one test lets the flock program hold the file and another
 * asks SQLite in Python whether it may write. Descriptors must be opened and closed with care,
 * because closing one drops the record locks SQLite has on that file in this process.
 */
#include "db/file_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "db/database.h"
#include "test_support.h"

namespace kroki::db {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The connection closes on return, so a test begins with the file free.
void MakeDatabase(const std::string& path) {
  Database database(path, "", OpenMode::kCreate);
  database.Exec("CREATE TABLE ada (adi TEXT); INSERT INTO ada VALUES ('101')");
}

// True when another process has the file locked exclusively. Opens its own
// descriptor: call it only while this process has no connection to the
// file.
bool LockedExclusivelyByAnother(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // A shared request fails against an exclusive lock but not against other shared ones, so mere
  // connections elsewhere do not count. It does not wait, and closing gives the lock back.
  const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
  ::close(fd);
  return locked;
}

TEST(FileLock, ConnectionsOfOneProcessShareOneDescriptor) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("proje.kdb");
  MakeDatabase(path);
  // A second name for the same file. Its lock must be the same one, so a comparison of paths would
  // not be enough.
  fs::create_hard_link(path, dir.File("bağ.kdb"));
  FileLock first = FileLock::Shared(path);
  FileLock second = FileLock::Shared(path);
  FileLock through_link = FileLock::Shared(dir.File("bağ.kdb"));
  EXPECT_GE(first.Descriptor(), 0);
  EXPECT_EQ(second.Descriptor(), first.Descriptor());
  EXPECT_EQ(through_link.Descriptor(), first.Descriptor());
  EXPECT_FALSE(first.Exclusive());
}

TEST(FileLock, ExclusiveOnlyWhileNoConnectionHasTheFile) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("proje.kdb");
  MakeDatabase(path);
  {
    Database open(path, "");
    // A refusal is an empty optional, given while the connection in this block is open.
    EXPECT_FALSE(FileLock::TryExclusive(path).has_value()) << "a connection of this process counts";
  }
  std::optional<FileLock> exclusive = FileLock::TryExclusive(path);
  ASSERT_TRUE(exclusive.has_value());
  EXPECT_TRUE(exclusive->Exclusive());
  EXPECT_FALSE(FileLock::TryExclusive(path).has_value());
  {
    // The holder's own connections join its lock instead of waiting for it.
    Database own(path, "");
    // Would never finish if the connection waited for the lock its own process holds.
    EXPECT_EQ(own.QueryValue("SELECT adi FROM ada"), Value{std::string("101")});
  }
  // The connection above is already closed, so this drops the last use of the lock.
  exclusive.reset();
  EXPECT_TRUE(FileLock::TryExclusive(path).has_value()) << "released with the last user";
}

TEST(FileLock, MissingFileIsNamed) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("yok.kdb");
  // Trying for exclusive use reports a missing file as a plain refusal, while Shared throws an
  // error with the path.
  EXPECT_FALSE(FileLock::TryExclusive(path).has_value());
  try {
    FileLock::Shared(path);
    FAIL() << "no error";
  } catch (const DbError& error) {
    EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
  }
  EXPECT_FALSE(fs::exists(path));
}

TEST(FileLock, SharedWaitsUntilAnotherProcessEndsItsExclusiveUse) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("proje.kdb");
  MakeDatabase(path);
  const pid_t holder = ::fork();
  if (holder == 0) {
    ::execlp("flock", "flock", "--exclusive", path.c_str(), "sleep", "0.8", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  // Waits until the child has the lock, for at most ten seconds; opening earlier could get in
  // before it.
  while (!LockedExclusivelyByAnother(path) && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const auto start = Clock::now();
  // Noted before the connection opens, as the helper must not run while this process has one, and
  // checked only after waitpid, so that a failed check does not leave the child behind.
  const bool was_held = LockedExclusivelyByAnother(path);
  {
    // The constructor is expected to wait here for the rest of the child's 0.8 seconds, not to
    // fail.
    Database database(path, "", OpenMode::kReadOnly);
    EXPECT_EQ(database.QueryValue("SELECT adi FROM ada"), Value{std::string("101")});
  }
  const auto waited = Clock::now() - start;
  ::waitpid(holder, nullptr, 0);
  ASSERT_TRUE(was_held) << "the holder did not take the file";
  // Much less than 0.8 seconds, since part of that time may pass before the clock starts.
  EXPECT_GE(waited, std::chrono::milliseconds(200));
}

// SQLite's record locks belong to the process and go with any descriptor
// of the file that the process closes; the lock descriptors must not take
// them along.
TEST(FileLock, ClosingAConnectionKeepsTheRecordLocksOfAnother) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("proje.kdb");
  MakeDatabase(path);
  Database writer(path, "");
  // BEGIN IMMEDIATE takes the write lock at once. The reader opened and closed next is what could
  // make this process lose it.
  writer.Exec("BEGIN IMMEDIATE; INSERT INTO ada VALUES ('102')");
  { Database reader(path, "", OpenMode::kReadOnly); }
  // Another process may not start writing while the transaction is open.
  const auto other = kroki::testing::Run(kroki::testing::Python() +
                                         " -c \"import sqlite3, sys\n"
                                         "c = sqlite3.connect(sys.argv[1], timeout=0, isolation_level=None)\n"
                                         "try:\n"
                                         "    c.execute('BEGIN IMMEDIATE')\n"
                                         "    print('written')\n"
                                         "except sqlite3.OperationalError as e:\n"
                                         "    print(e)\n\" " +
                                         kroki::testing::ShellQuote(path));
  // With timeout=0 SQLite answers at once; "written" here would mean that the writer's lock was
  // gone.
  EXPECT_EQ(other.output, "database is locked\n");
  writer.Exec("COMMIT");
}

}  // namespace
}  // namespace kroki::db
