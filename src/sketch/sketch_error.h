// SketchError: a failure of the sketch operations that is not the host's,
// the database's or the toolkit's own (a sheet without extent, a point
// name that is not a number where one is needed). The message names the
// offending value and is shown to the user as it stands.
#pragma once

#include <stdexcept>

namespace kroki::sketch {

class SketchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kroki::sketch
