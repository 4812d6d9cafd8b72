// The commands of the hand tools: "kroki sheet take|merge|cut|from-parcels|
// move|split|export" and "kroki folio".
#pragma once

#include <CLI/CLI.hpp>

namespace kroki::cli {

// Adds the subcommands to the program; each throws on failure.
void AddSheetCommands(CLI::App& program);

}  // namespace kroki::cli
