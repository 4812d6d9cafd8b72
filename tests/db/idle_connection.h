// A second process that keeps a connection to a project database open and
// does nothing with it, as another kroki process does between its
// statements.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "db/database.h"

namespace kroki::db {

class IdleConnection {
 public:
  // Forks a child that opens the file and waits until killed. Open() tells
  // whether the child's connection is open. Fork it while this process has
  // no connection to the file: the child shares the parent's descriptors.
  IdleConnection(const std::string& path, const std::string& password) {
    int channel[2];
    if (::pipe(channel) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(channel[0]);
      char opened = '0';
      try {
        Database database(path, password);
        database.QueryValue("SELECT count(*) FROM sqlite_master");
        opened = '1';
        (void)!::write(channel[1], &opened, 1);
        for (;;) ::pause();
      } catch (...) {
        (void)!::write(channel[1], &opened, 1);
      }
      ::_exit(1);
    }
    ::close(channel[1]);
    char opened = '0';
    open_ = pid_ > 0 && ::read(channel[0], &opened, 1) == 1 && opened == '1';
    ::close(channel[0]);
  }
  ~IdleConnection() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  IdleConnection(const IdleConnection&) = delete;
  IdleConnection& operator=(const IdleConnection&) = delete;

  bool Open() const { return open_; }

 private:
  pid_t pid_ = -1;
  bool open_ = false;
};

}  // namespace kroki::db
