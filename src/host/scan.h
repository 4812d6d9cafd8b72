// HostScan: one running scan of the active drawing.
#pragma once

#include <memory>

#include "host/object.h"

namespace kroki::host {

// What a scan implementation provides. NextObject copies the next object
// into holder and returns false at the end.
class ScanCursor {
 public:
  virtual ~ScanCursor() = default;
  virtual bool NextObject(HostObject& holder) = 0;
  // Drawing index of the object last returned; −1 before the first.
  virtual int CurrentIndex() const = 0;
};

// A scan started by HostApp::BeginScan; it ends when it goes out of scope
// (or with EndScan), on every path. Scans nest freely.
class HostScan {
 public:
  HostScan() = default;
  explicit HostScan(std::unique_ptr<ScanCursor> cursor) : cursor_(std::move(cursor)) {}
  HostScan(HostScan&&) noexcept = default;
  HostScan& operator=(HostScan&&) noexcept = default;

  // False at the end and after EndScan.
  bool NextObject(HostObject& holder) { return cursor_ && cursor_->NextObject(holder); }
  int CurrentIndex() const { return cursor_ ? cursor_->CurrentIndex() : -1; }
  void EndScan() { cursor_.reset(); }

 private:
  std::unique_ptr<ScanCursor> cursor_;
};

}  // namespace kroki::host
