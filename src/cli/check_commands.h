// The check command of the kroki program: "Kontrol".
#pragma once

#include <CLI/CLI.hpp>

namespace kroki::cli {

// Adds the subcommand to the program. It runs when it is chosen and throws
// on failure (the caller turns that into exit code 1).
void AddCheckCommands(CLI::App& program);

}  // namespace kroki::cli
