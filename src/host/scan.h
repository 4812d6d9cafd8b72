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
  // Moves to the next object without copying it; Current gives it.
  virtual bool Next() = 0;
  // The object Next moved to. The reference holds until the drawing
  // changes or the scan moves on.
  virtual const HostObject& Current() const = 0;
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
  // The same without a copy, for scans that only look at what they find:
  // Current() is the object, valid until the drawing changes or the scan
  // moves on. Copy it (or use NextObject) before changing the drawing.
  bool Next() { return cursor_ && cursor_->Next(); }
  const HostObject& Current() const { return cursor_->Current(); }
  int CurrentIndex() const { return cursor_ ? cursor_->CurrentIndex() : -1; }
  void EndScan() { cursor_.reset(); }

 private:
  std::unique_ptr<ScanCursor> cursor_;
};

}  // namespace kroki::host
