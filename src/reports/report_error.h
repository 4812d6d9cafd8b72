// ReportError: a list or report that cannot be written as asked (a sheet
// wider than a spreadsheet allows). The message names the sheet and the
// limit and is shown to the user as it stands. Failures of the file itself
// are host::FileError.
#pragma once

#include <stdexcept>

namespace kroki::reports {

class ReportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kroki::reports
