/*
 * Checks saves that write a temporary file in the target's folder and then rename it over the
 * target, so the old file stays whole until the new one is complete. WriteFileAtomically does this
 * in one call; an AtomicFile is filled by Write or under its TempPath and then committed, and
 * without Commit its destruction drops the temporary. Each test has a TempDir of its own, and
 * several compare the whole folder listing, where a leftover temporary would show.
 */
#include "host/atomic_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/errors.h"
#include "test_support.h"

namespace kroki::host {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// The unnamed stream is destroyed at the end of the statement, so the bytes are flushed and the
// file closed before the caller goes on.
void WriteAll(const std::string& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

// Every name in the folder, hidden ones included.
std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // The iterator gives entries in no set order; sorted, they can be compared with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

unsigned Mode(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// The number of a process that has ended.
pid_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  // Until it is waited for, an ended child is a zombie whose number still counts as in use.
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST(AtomicFile, ReplacesTheFileAndLeavesNothingElse) {
  TempDir dir;
  const std::string target = dir.File("cizim.pdf");
  WriteAll(target, "eski");
  WriteFileAtomically(target, "yeni içerik");
  EXPECT_EQ(testing::FileText(target), "yeni içerik");
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"cizim.pdf"});
}

TEST(AtomicFile, AbandonedSaveKeepsTheOldFileAndRemovesItsTemporary) {
  TempDir dir;
  const std::string target = dir.File("cizim.ncz");
  WriteAll(target, "eski");
  {
    AtomicFile file(target);
    file.Write("yarım");
    EXPECT_TRUE(fs::exists(file.TempPath()));
    // A rename works only within one file system, so the temporary has to lie beside its target.
    EXPECT_EQ(fs::path(file.TempPath()).parent_path(), dir.Path());
  }
  EXPECT_EQ(testing::FileText(target), "eski");
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"cizim.ncz"});
}

TEST(AtomicFile, CommitsWhatALibraryWroteUnderTheTemporaryName) {
  TempDir dir;
  const std::string target = dir.File("cizim.dxf");
  AtomicFile file(target);
  // As SQLite or a stream library does: opens the name, writes, closes.
  WriteAll(file.TempPath(), "kütüphane");
  // The object is still alive when the folder is listed, so the commit itself must have taken the
  // temporary away, not the destructor.
  file.Commit();
  EXPECT_EQ(testing::FileText(target), "kütüphane");
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"cizim.dxf"});
}

TEST(AtomicFile, FollowsSymbolicLinksToTheFileTheyName) {
  TempDir dir;
  fs::create_directories(dir.Path() / "gercek");
  const std::string real = dir.File("gercek/cizim.ncz");
  WriteAll(real, "eski");
  // A relative link to a link in another folder.
  fs::create_symlink("gercek/cizim.ncz", dir.Path() / "ara.ncz");
  fs::create_symlink(dir.File("ara.ncz"), dir.Path() / "kisayol.ncz");
  WriteFileAtomically(dir.File("kisayol.ncz"), "yeni");
  // A rename onto the name given would have put a plain file in the link's place.
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "kisayol.ncz"));
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "ara.ncz"));
  EXPECT_EQ(testing::FileText(real), "yeni");
  EXPECT_EQ(Listing(dir.Path() / "gercek"), std::vector<std::string>{"cizim.ncz"});

  // A dangling link: the file it names is made.
  fs::create_symlink("gercek/yeni.ncz", dir.Path() / "bos.ncz");
  WriteFileAtomically(dir.File("bos.ncz"), "ilk");
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "bos.ncz"));
  EXPECT_EQ(testing::FileText(dir.File("gercek/yeni.ncz")), "ilk");
}

TEST(AtomicFile, LinkLoopIsAnErrorNamingTheFile) {
  TempDir dir;
  fs::create_symlink("b.ncz", dir.Path() / "a.ncz");
  fs::create_symlink("a.ncz", dir.Path() / "b.ncz");
  try {
    WriteFileAtomically(dir.File("a.ncz"), "x");
    FAIL() << "a link loop was written through";
  } catch (const FileError& error) {
    EXPECT_NE(std::string(error.what()).find(dir.File("a.ncz")), std::string::npos) << error.what();
  }
}

TEST(AtomicFile, KeepsThePermissionsOfTheFileItReplaces) {
  TempDir dir;
  for (const unsigned mode : {0600u, 0640u, 0755u, 0444u}) {
    const std::string target = dir.File("cizim" + std::to_string(mode) + ".ncz");
    // Written before chmod, as an ordinary user could not open a file of mode 0444 for writing.
    // The save can still replace it, since a rename needs write permission on the folder, not on
    // the file.
    WriteAll(target, "eski");
    ::chmod(target.c_str(), mode);
    WriteFileAtomically(target, "yeni");
    EXPECT_EQ(Mode(target), mode) << std::oct << mode;
    EXPECT_EQ(testing::FileText(target), "yeni");
  }
}

TEST(AtomicFile, NewFileGetsTheUsualMode) {
  TempDir dir;
  // A new file starts from 0666, and 0666 & ~027 is 0640. The mask belongs to the whole process,
  // so it is put back before the check.
  const mode_t umask = ::umask(027);
  WriteFileAtomically(dir.File("yeni.pdf"), "x");
  ::umask(umask);
  EXPECT_EQ(Mode(dir.File("yeni.pdf")), 0640u);
}

TEST(AtomicFile, RemovesTemporariesLeftByEndedSaves) {
  TempDir dir;
  const std::string dead = std::to_string(EndedProcess());
  const std::string alive = std::to_string(::getppid());
  // A temporary's name holds the target's name and the number of the saving process. SQLite keeps
  // its rollback journal under the database's name with -journal added, so that has to go as well.
  const std::vector<std::string> stale = {".cizim.ncz.kroki-tmp-" + dead + "-1",
                                          ".cizim.ncz.kroki-tmp-" + dead + "-7-journal"};
  const std::vector<std::string> kept = {
      ".cizim.ncz.kroki-tmp-" + alive + "-1",  // a save still running
      ".baska.ncz.kroki-tmp-" + dead + "-1",   // another file's
      ".cizim.ncz.kroki-tmp-notes",            // not of our making
  };
  for (const std::string& name : stale) WriteAll(dir.File(name), "");
  for (const std::string& name : kept) WriteAll(dir.File(name), "");
  WriteFileAtomically(dir.File("cizim.ncz"), "yeni");
  for (const std::string& name : stale) EXPECT_FALSE(fs::exists(dir.File(name))) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir.File(name))) << name;
}

// Replacing a file is a rename, so the name saved to gets a file of its
// own; the file's other names keep the old content, whole.
TEST(AtomicFile, HardLinkedNameGetsAFileOfItsOwn) {
  TempDir dir;
  WriteAll(dir.File("cizim.ncz"), "eski");
  fs::create_hard_link(dir.File("cizim.ncz"), dir.File("yedek.ncz"));
  WriteFileAtomically(dir.File("cizim.ncz"), "yeni");
  EXPECT_EQ(testing::FileText(dir.File("cizim.ncz")), "yeni");
  EXPECT_EQ(testing::FileText(dir.File("yedek.ncz")), "eski");
  // A count of 1 shows a new file; before the save both names shared one with a count of 2.
  EXPECT_EQ(fs::hard_link_count(dir.File("cizim.ncz")), 1u);
}

TEST(AtomicFile, RefusesToReplaceWhatIsNotARegularFile) {
  TempDir dir;
  fs::create_directories(dir.Path() / "klasor.pdf" / "icinde");
  EXPECT_THROW(WriteFileAtomically(dir.File("klasor.pdf"), "x"), FileError);
  EXPECT_TRUE(fs::is_directory(dir.Path() / "klasor.pdf" / "icinde"));
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"klasor.pdf"});
  EXPECT_THROW(WriteFileAtomically(dir.File("yok/cizim.pdf"), "x"), FileError);
}

// A save that meets a full disk, in a child process whose file size limit
// stands for the disk: the error names the file and says the disk is full,
// the old file stays and no temporary is left.
TEST(AtomicFile, FullDiskFailsCleanly) {
  TempDir dir;
  const std::string target = dir.File("cizim.pdf");
  WriteAll(target, "eski");
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const pid_t child = ::fork();
  // The child shares no memory with the parent, so its error text goes back through the pipe. It
  // leaves by _exit, which neither runs the checks below nor destroys its copy of dir.
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past 4096 bytes returns an error instead of killing the child.
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::string message = "no error";
    try {
      WriteFileAtomically(target, std::string(100000, 'x'));
    } catch (const FileError& error) {
      message = error.what();
    }
    (void)!::write(pipe_ends[1], message.data(), message.size());
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  // The parent's write end has to be closed by now: while one is open, read waits for more and the
  // loop does not end.
  std::string message;
  char buffer[512];
  ssize_t n = 0;
  while ((n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0) message.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Searching from position 0, rfind can match just at the start, so the message must begin with
  // the target's path.
  EXPECT_EQ(message.rfind(target + ":", 0), 0u) << message;
  // A write past the size limit sets EFBIG, so the test counts on the save reporting that as a
  // full disk.
  EXPECT_NE(message.find("No space left on device"), std::string::npos) << message;
  EXPECT_EQ(message.find("kroki-tmp"), std::string::npos) << message;
  EXPECT_EQ(testing::FileText(target), "eski");
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"cizim.pdf"});
}

TEST(AtomicFile, NamingTargetPutsTheUsersFileForTheTemporary) {
  TempDir dir;
  const std::string target = dir.File("proje.db");
  AtomicFile file(target);
  // Both mentions of the temporary must change, not just the first.
  EXPECT_EQ(file.NamingTarget(file.TempPath() + ": disk I/O error; " + file.TempPath()),
            target + ": disk I/O error; " + target);
}

}  // namespace
}  // namespace kroki::host
