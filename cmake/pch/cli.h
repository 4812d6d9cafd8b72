// Precompiled for the command line: the standard headers and CLI11, which
// every command file includes and which is large.
#pragma once

#include "std.h"

#include <CLI/CLI.hpp>
