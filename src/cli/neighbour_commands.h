// The neighbour-name list and the sketch list of the kroki program:
// `kroki neighbours import|clear|list` and `kroki sketches`.
#pragma once

#include <CLI/CLI.hpp>

namespace kroki::cli {

// Adds the subcommands to the program. Each runs when it is chosen and
// throws on failure (the caller turns that into exit code 1).
void AddNeighbourCommands(CLI::App& program);

}  // namespace kroki::cli
