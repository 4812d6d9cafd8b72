/*
 * Sets shared and exclusive locks on one project against each other and checks who gets it, who
 * waits and what the refused one is told. A ProjectLock value holds the project until it is
 * destroyed, so the tests end a hold by leaving a scope, by resetting an optional or by not
 * keeping the result. The last argument of Exclusive and Shared limits the wait: zero where no
 * wait is wanted, short where a refusal is expected, long where the lock has to come.
 */
#include "db/project_lock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace kroki::db {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using ::testing::HasSubstr;

// Each lock has its own descriptor, so two locks of one process meet each
// other as two processes would.

// Who holds the project first, and who asks for it next.
struct ConflictCase {
  const char* name;
  bool first_exclusive;
  bool second_exclusive;
  bool second_gets_it;
  // Empty where the second lock is granted. Otherwise the same words have to appear in the error
  // and in the waiting notice.
  const char* told;  // in the refusal
};

void PrintTo(const ConflictCase& c, std::ostream* out) { *out << c.name; }

class ProjectLockConflict : public ::testing::TestWithParam<ConflictCase> {};

TEST_P(ProjectLockConflict, SecondHolderGetsItOrIsRefusedSayingWhy) {
  const ConflictCase& c = GetParam();
  kroki::testing::TempDir dir;
  const std::string database = dir.File("proje.kdb");
  // A writer has made the lock file once, as every project's first one does.
  ProjectLock::Exclusive(database, "made", nullptr, milliseconds(0));
  // The lock made just above was a temporary and is free again, but its file stays. Without that
  // file a shared lock would hold nothing, and the assertion on Held would stop the cases that
  // begin with a reader.
  ProjectLock first = c.first_exclusive ? ProjectLock::Exclusive(database, "divided", nullptr, milliseconds(0))
                                        : ProjectLock::Shared(database, nullptr, milliseconds(0));
  ASSERT_TRUE(first.Held());
  std::vector<std::string> notices;
  const auto notice = [&](const std::string& line) { notices.push_back(line); };
  try {
    // The first lock lives to the end of the test, so 120 ms of waiting cannot end in success; the
    // wait is there so that the notice is sent before the refusal.
    ProjectLock second = c.second_exclusive ? ProjectLock::Exclusive(database, "checked", notice, milliseconds(120))
                                            : ProjectLock::Shared(database, notice, milliseconds(120));
    EXPECT_TRUE(c.second_gets_it) << "the second lock was given";
    EXPECT_TRUE(second.Held());
    EXPECT_TRUE(notices.empty());
  } catch (const std::runtime_error& e) {
    EXPECT_FALSE(c.second_gets_it) << e.what();
    EXPECT_THAT(e.what(), HasSubstr(c.told));
    EXPECT_THAT(e.what(), HasSubstr("nothing was changed"));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "the project " + database + " is " + c.told + " by another process; waiting…");
  }
}

// A waiting process is told what the holder does: "being divided" comes from the activity the
// first writer gave, while a reader gives none and is reported as "being read".
INSTANTIATE_TEST_SUITE_P(
    Holders, ProjectLockConflict,
    ::testing::Values(ConflictCase{"ReadersShare", false, false, true, ""},
                      ConflictCase{"WriterWaitsForReader", false, true, false, "being read"},
                      ConflictCase{"ReaderWaitsForWriter", true, false, false, "being divided"},
                      ConflictCase{"WriterWaitsForWriter", true, true, false, "being divided"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProjectLock, WaiterGetsTheProjectWhenTheHolderEndsAndIsToldOnce) {
  kroki::testing::TempDir dir;
  const std::string database = dir.File("proje.kdb");
  // Kept in an optional so that the other thread can end the hold with reset while this one is
  // waiting.
  std::optional<ProjectLock> holder = ProjectLock::Exclusive(database, "divided", nullptr, milliseconds(0));
  std::thread release([&] {
    std::this_thread::sleep_for(milliseconds(300));
    holder.reset();
  });
  int notices = 0;
  // The holder lets go after about 300 ms, far inside the limit of 20 seconds, so a slow machine
  // does not turn the wait into a refusal. The count shows that the notice is not repeated at each
  // new try.
  ProjectLock waiter =
      ProjectLock::Exclusive(database, "drawn into sketches", [&](const std::string&) { ++notices; }, milliseconds(20000));
  release.join();
  EXPECT_TRUE(waiter.Held());
  EXPECT_EQ(notices, 1);
}

TEST(ProjectLock, FinishedWriterLeavesNoActivityBehind) {
  kroki::testing::TempDir dir;
  const std::string database = dir.File("proje.kdb");
  // The result is not kept, so this writer is finished at the end of the statement. The lock file
  // it made lets the reader below really hold the project.
  ProjectLock::Exclusive(database, "divided", nullptr, milliseconds(0));
  ProjectLock reader = ProjectLock::Shared(database, nullptr, milliseconds(0));
  try {
    ProjectLock::Exclusive(database, "checked", nullptr, milliseconds(0));
    ADD_FAILURE() << "the writer did not wait for the reader";
  } catch (const std::runtime_error& e) {
    EXPECT_THAT(e.what(), HasSubstr("being read"));
    // The activity of the finished writer must not show up in a refusal that is caused by the
    // reader.
    EXPECT_THAT(e.what(), ::testing::Not(HasSubstr("divided")));
  }
}

// A reader of a project no writer has touched makes no file and holds
// nothing; a read-only folder stays as it was.
TEST(ProjectLock, ReaderWithoutLockFileWritesNothing) {
  kroki::testing::TempDir dir;
  const std::string database = dir.File("proje.kdb");
  const ProjectLock reader = ProjectLock::Shared(database, nullptr, milliseconds(0));
  EXPECT_FALSE(reader.Held());
  EXPECT_FALSE(fs::exists(ProjectLock::LockPath(database)));
}

TEST(ProjectLock, TryExclusiveNeverWaitsAndSaysWhoHoldsTheProject) {
  kroki::testing::TempDir dir;
  const std::string database = dir.File("proje.kdb");
  std::optional<ProjectLock> got = ProjectLock::TryExclusive(database, "checked");
  ASSERT_TRUE(got);
  std::string why;
  // A refusal here is an empty optional, not an exception, and the reason goes into the string
  // passed as the last argument. That argument may be left out, as the other calls do.
  EXPECT_FALSE(ProjectLock::TryExclusive(database, "divided", &why));
  EXPECT_THAT(why, HasSubstr("being checked"));
  got.reset();
  EXPECT_TRUE(ProjectLock::TryExclusive(database, "divided"));
}

TEST(ProjectLock, WriterInAFolderItCannotWriteIsRefused) {
  kroki::testing::TempDir dir;
  // The folder "missing" does not exist, so no lock file can be made. A reader may go on without
  // one, but a writer has to fail and not run unlocked.
  EXPECT_THROW(ProjectLock::Exclusive(dir.File("missing/proje.kdb"), "divided", nullptr, milliseconds(0)),
               std::runtime_error);
}

}  // namespace
}  // namespace kroki::db
