// Ctrl-C on the command line: the running command is asked to stop after
// the block or sheet it is on, keeping and saving what it has done; a
// second Ctrl-C ends the program at once (saves are atomic, so that loses
// only the unsaved work).
#pragma once

namespace kroki::cli {

// The exit code of a command stopped by Ctrl-C (128 + SIGINT, as a shell
// reports a program ended by it).
inline constexpr int kStoppedExitCode = 130;

// Installs the SIGINT handler for the program's life.
void InstallStopSignal();
// True once Ctrl-C was pressed.
bool StopSignalled();

}  // namespace kroki::cli
