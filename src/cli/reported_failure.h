// A failure whose lines are already on standard error.
#pragma once

#include <stdexcept>

namespace kroki::cli {

// Thrown by a command that has written one line per failure to standard
// error itself (objects a drawing's reader left out, say): the program
// exits with 1 and adds no line of its own.
class ReportedFailure : public std::runtime_error {
 public:
  ReportedFailure() : std::runtime_error("failures reported") {}
};

}  // namespace kroki::cli
