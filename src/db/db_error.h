// Errors of the project database.
#pragma once

#include <stdexcept>
#include <string>

namespace kroki::db {

// A database call that failed. The message names the file or the
// statement and carries the engine's own text; it never holds a password
// or the values bound to a statement.
class DbError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kroki::db
