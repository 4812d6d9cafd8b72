// SheetError: a failure of the sheet operations that is not the host's or
// the database's own (a block or parcel number that is not a whole number,
// a sheet key without its sequence number, a malformed layer property
// document). The message names the offending value and is shown to the
// user as it stands.
#pragma once

#include <stdexcept>

namespace kroki::sheets {

class SheetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kroki::sheets
