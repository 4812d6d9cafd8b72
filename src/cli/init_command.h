// kroki init: a new project around a drawing.
#pragma once

#include <CLI/CLI.hpp>

namespace kroki::cli {

void AddInitCommand(CLI::App& program);

}  // namespace kroki::cli
