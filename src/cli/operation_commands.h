// The commands that run operations on a drawing and its project database:
// read (and, as they arrive, the division and the sketches).
#pragma once

#include <CLI/CLI.hpp>

namespace kroki::cli {

// Adds the subcommands to the program; each throws on failure.
void AddOperationCommands(CLI::App& program);

}  // namespace kroki::cli
