// The exception of the GIS import and export.
#pragma once

#include <stdexcept>

namespace kroki::gis {

// A source, mapping or target that cannot be used: a missing file, a
// format GDAL does not read as vectors, a mapping that is not valid TOML or
// names an unknown role flag, a coordinate system outside the national
// grid. The message names the file (and the line of a mapping) and is shown
// to the user as it stands.
class GisError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kroki::gis
