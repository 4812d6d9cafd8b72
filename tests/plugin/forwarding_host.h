// A host application that passes every call to another one and has a main
// window of its own: the host side of the owner-window swap.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/host_app.h"

namespace kroki::testing {

// Holds no drawing state of its own: a change made through this object is at once visible through
// the inner host and the other way round. A test can therefore put two owner windows over one and
// the same drawing.
class ForwardingHost final : public host::HostApp {
 public:
  // Only a reference to inner is kept, so it must outlive this object. The handle is stored as a
  // plain number and handed back unchanged.
  ForwardingHost(host::HostApp& inner, std::intptr_t main_window) : inner_(inner), main_window_(main_window) {}

  // Hands out the inner host's own layer table, not a copy, so edits made through it land in the
  // inner drawing.
  host::HostLayers& Layers() override { return inner_.Layers(); }
  host::HostScan BeginScan(const std::optional<host::HostWorldType>& window, const host::HostEnumSet& layers,
                           const host::HostEnumSet& types) override {
    return inner_.BeginScan(window, layers, types);
  }
  // Object indices are the inner host's and pass through untranslated, so an index from AddObject
  // here is equally good on the inner host.
  host::HostObject ReadObject(int index) const override { return inner_.ReadObject(index); }
  void ReplaceObject(int index, const host::HostObject& object) override { inner_.ReplaceObject(index, object); }
  void DeleteObject(int index) override { inner_.DeleteObject(index); }
  int AddObject(const host::HostObject& object) override { return inner_.AddObject(object); }
  void HighlightObject(int index, int mode) override { inner_.HighlightObject(index, mode); }
  void ZoomWindow(const host::HostWorldType& window, int mode) override { inner_.ZoomWindow(window, mode); }
  void Redraw() override { inner_.Redraw(); }
  void Regen() override { inner_.Regen(); }
  void ProgressBegin(const std::string& caption, int total) override { inner_.ProgressBegin(caption, total); }
  void ProgressStep(int done) override { inner_.ProgressStep(done); }
  void ProgressEnd() override { inner_.ProgressEnd(); }
  // The listener is registered with the inner host itself, so this object keeps no list, and a
  // listener added through one of the two can be removed through the other.
  void Subscribe(host::ViewListener* listener) override { inner_.Subscribe(listener); }
  void Unsubscribe(host::ViewListener* listener) override { inner_.Unsubscribe(listener); }
  void OpenDrawing(const std::string& path, int mode, int view) override { inner_.OpenDrawing(path, mode, view); }
  void OpenTemplate(const std::string& path, int mode) override { inner_.OpenTemplate(path, mode); }
  void NewDrawing() override { inner_.NewDrawing(); }
  void SaveDrawingAs(const std::string& path) override { inner_.SaveDrawingAs(path); }
  host::HostWorldType DrawingExtent() const override { return inner_.DrawingExtent(); }
  void RunCommand(const std::string& command) override { inner_.RunCommand(command); }
  std::string GetSystemValue(int code) const override { return inner_.GetSystemValue(code); }
  std::string ActiveDrawingPath() const override { return inner_.ActiveDrawingPath(); }
  bool ActiveDrawingModified() const override { return inner_.ActiveDrawingModified(); }
  bool ActivateDrawing(const std::string& path) override { return inner_.ActivateDrawing(path); }
  void SetCurrentLayer(int layer) override { inner_.SetCurrentLayer(layer); }
  int CurrentLayer() const override { return inner_.CurrentLayer(); }
  host::DrawingUnits Units() const override { return inner_.Units(); }
  void SetUnits(host::DrawingUnits units) override { inner_.SetUnits(units); }
  // The one answer not taken from inner_, which is what lets a test tell the two hosts apart by
  // their owner window.
  std::intptr_t MainWindowHandle() const override { return main_window_; }

 private:
  host::HostApp& inner_;
  std::intptr_t main_window_;
};

}  // namespace kroki::testing
