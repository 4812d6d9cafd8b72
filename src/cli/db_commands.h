// The project-database commands of the kroki program: db, settings, roles,
// layers, blocks.
#pragma once

#include <string>

#include <CLI/CLI.hpp>

#include "app/settings.h"
#include "sample/generator.h"

namespace kroki::cli {

// Adds the subcommands to the program. Each runs when it is chosen and
// throws on failure: CLI::ValidationError for a bad argument (exit code 2),
// anything else for a failure (exit code 1).
void AddDbCommands(CLI::App& program);

// Creates a new project database whose first profile has the layer roles
// of a sample drawing (SampleReport::roles), with the text heights the
// sample draws. Throws DbError when the file exists or cannot be written.
void CreateSampleProjectDatabase(const std::string& path, const sample::SampleReport& report,
                                 const app::Secret& password);

}  // namespace kroki::cli
