/*
 * Turns the first Ctrl-C into a flag that long work can poll through StopSignalled, while a second
 * one ends the program by the default action.
 */
#include "cli/stop_signal.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>

namespace kroki::cli {
namespace {

volatile std::sig_atomic_t signalled = 0;

constexpr char kStopping[] = "\nkroki: stopping after the current block or sheet (Ctrl-C again ends at once)\n";

void OnInterrupt(int) {
  // SIGINT is blocked while its handler runs, so the raised signal takes effect on return.
  if (signalled != 0) {
    ::signal(SIGINT, SIG_DFL);
    ::raise(SIGINT);
    return;
  }
  signalled = 1;
  // Only async-signal-safe calls here.
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kStopping, sizeof kStopping - 1);
}

}  // namespace

void InstallStopSignal() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // Lets interrupted reads and writes resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &action, nullptr);
}

bool StopSignalled() { return signalled != 0; }

}  // namespace kroki::cli
