// The sketch commands of the kroki program: template.
#pragma once

#include <CLI/CLI.hpp>

namespace kroki::cli {

// Adds the subcommands to the program. Each runs when it is chosen and
// throws on failure (the caller turns that into exit code 1).
void AddSketchCommands(CLI::App& program);

}  // namespace kroki::cli
