// Exceptions thrown by the host contract and its implementations.
#pragma once

#include <stdexcept>
#include <string>

namespace kroki::host {

// A host call that cannot be carried out: a deleted or unknown drawing
// index, a missing layer, an unknown command, a bad argument. The message
// names the index, layer or command and is shown to the user as it stands.
class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A drawing file that cannot be read or written. The message names the
// file and, where it is known, the line.
class FileError : public HostError {
 public:
  using HostError::HostError;
};

}  // namespace kroki::host
