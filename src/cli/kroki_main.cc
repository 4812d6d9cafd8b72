// The kroki command-line program.
//
// Exit codes: 0 success, 2 bad arguments, 1 failure (with one line on
// stderr).
#include <exception>
#include <iostream>
#include <new>

#include <CLI/CLI.hpp>

#include "cli/check_commands.h"
#include "cli/db_commands.h"
#include "cli/drawing_commands.h"
#include "cli/gis_commands.h"
#include "cli/init_command.h"
#include "cli/neighbour_commands.h"
#include "cli/operation_commands.h"
#include "cli/report_commands.h"
#include "cli/reported_failure.h"
#include "cli/sheet_commands.h"
#include "cli/sketch_commands.h"
#include "cli/stop_signal.h"
#include "db/database.h"
#include "host/process_memory.h"

// Sets up the process, registers the commands and runs the chosen one. The callbacks run inside
// program.parse, so their exceptions arrive at the handlers here and become exit codes.
int main(int argc, char** argv) {
  kroki::host::KeepFreedMemory();
  // Done before a command can open a database, since SQLite accepts much of its global
  // configuration only before it is initialised.
  kroki::db::ConfigureSqlite();
  kroki::cli::InstallStopSignal();
  CLI::App program("kroki: cadastral measurement sketches", "kroki");
  // Exactly one command has to be named; a bare "kroki" is a parse error and ends with code 2.
  program.require_subcommand(1);
  kroki::cli::AddDrawingCommands(program);
  kroki::cli::AddInitCommand(program);
  kroki::cli::AddDbCommands(program);
  kroki::cli::AddOperationCommands(program);
  kroki::cli::AddSheetCommands(program);
  kroki::cli::AddSketchCommands(program);
  kroki::cli::AddGisCommands(program);
  kroki::cli::AddNeighbourCommands(program);
  kroki::cli::AddCheckCommands(program);
  kroki::cli::AddReportCommands(program);
  try {
    program.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // A request for help is also a ParseError in CLI11, so it must be caught ahead of that type;
    // otherwise --help would print an error and return 2.
    return program.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return program.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "kroki: " << e.what() << "\n";
    return 2;
  } catch (const std::bad_alloc&) {
    std::cerr << "kroki: out of memory: the work is too large for the memory of this machine\n";
    return 1;
  } catch (const kroki::cli::ReportedFailure&) {
    // Its lines are on stderr already.
    return kroki::cli::StopSignalled() ? kroki::cli::kStoppedExitCode : 1;
  } catch (const std::exception& e) {
    std::cerr << "kroki: " << e.what() << "\n";
    return kroki::cli::StopSignalled() ? kroki::cli::kStoppedExitCode : 1;
  }
  // A command that ends early on Ctrl-C may return normally, without an exception, so the signal
  // is checked here too; otherwise the caller would see a 0 for unfinished work.
  if (kroki::cli::StopSignalled()) {
    std::cerr << "kroki: stopped by Ctrl-C; what was done before it is saved\n";
    return kroki::cli::kStoppedExitCode;
  }
  return 0;
}
