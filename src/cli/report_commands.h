// The report commands of the kroki program: report, export-list.
#pragma once

#include <CLI/CLI.hpp>

namespace kroki::cli {

// Adds the subcommands to the program. Each runs when it is chosen and
// throws on failure (the caller turns that into exit code 1).
void AddReportCommands(CLI::App& program);

}  // namespace kroki::cli
