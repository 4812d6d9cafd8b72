// CadHost: the embedded CAD host, implementing the host contract.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cadhost/document.h"
#include "cadhost/file_fingerprint.h"
#include "host/host_app.h"

namespace kroki::cadhost {

class CadLayers;

// Holds the open documents (the last one opened is active) and serves the
// host contract on the active one.
class CadHost final : public host::HostApp {
 public:
  CadHost();
  ~CadHost() override;

  // Opens a new untitled, empty document and makes it active.
  Document& NewDocument();
  // Takes a document made elsewhere (a reader) and makes it active.
  Document& AdoptDocument(std::unique_ptr<Document> document);
  bool HasActive() const { return !documents_.empty(); }
  // Throws HostError when no drawing is open.
  Document& Active();
  const Document& Active() const;
  int DocumentCount() const { return static_cast<int>(documents_.size()); }
  // The open documents from the first opened (0) to the active one.
  const Document& DocumentAt(int index) const;
  // Makes the document at index the active one; the others keep their
  // order. Throws HostError for an index out of range.
  void ActivateDocument(int index);

  host::HostLayers& Layers() override;

  host::HostScan BeginScan(const std::optional<host::HostWorldType>& window, const host::HostEnumSet& layers,
                           const host::HostEnumSet& types) override;
  host::HostObject ReadObject(int index) const override;
  void ReplaceObject(int index, const host::HostObject& object) override;
  void DeleteObject(int index) override;
  int AddObject(const host::HostObject& object) override;

  void HighlightObject(int index, int mode) override;
  void ZoomWindow(const host::HostWorldType& window, int mode = -1) override;
  void Redraw() override;
  void Regen() override;
  void ProgressBegin(const std::string& caption, int total) override;
  void ProgressStep(int done) override;
  void ProgressEnd() override;
  void Subscribe(host::ViewListener* listener) override;
  void Unsubscribe(host::ViewListener* listener) override;

  void OpenDrawing(const std::string& path, int mode = 1, int view = -1) override;
  void OpenTemplate(const std::string& path, int mode = 1) override;
  void NewDrawing() override { NewDocument(); }
  void SaveDrawingAs(const std::string& path) override;
  host::HostWorldType DrawingExtent() const override;
  void RunCommand(const std::string& command) override;
  std::string GetSystemValue(int code) const override;
  std::string ActiveDrawingPath() const override;
  bool ActiveDrawingModified() const override;
  bool ActivateDrawing(const std::string& path) override;
  void SetCurrentLayer(int layer) override;
  int CurrentLayer() const override;
  host::DrawingUnits Units() const override;
  void SetUnits(host::DrawingUnits units) override;
  // The window that shows this host (0: none), so that a tool library's
  // windows can stay with it. The desktop application sets its main
  // window's native id (QWidget::winId).
  std::unique_ptr<host::HostApp> CopyForWorker() const override;
  std::shared_ptr<const host::HostDrawing> ShareActiveDrawing() const override;
  host::DrawingNumbers NextNumbers() const override;
  void SkipNumbersBelow(const host::DrawingNumbers& numbers) override;
  void SetMainWindowHandle(std::intptr_t handle) { main_window_ = handle; }
  std::intptr_t MainWindowHandle() const override { return main_window_; }

 private:
  template <typename F>
  void Notify(F&& f);

  std::vector<std::shared_ptr<Document>> documents_;  // back() is active
  // The template opened last, as read, with the stamp its file had: a
  // sketch run opens the template for every sheet, and reads it once.
  struct OpenedTemplate {
    std::string path;
    FileStamp stamp;
    std::unique_ptr<Document> document;
  };
  std::optional<OpenedTemplate> template_;
  std::unique_ptr<CadLayers> layers_;
  std::vector<host::ViewListener*> listeners_;
  std::intptr_t main_window_ = 0;
};

}  // namespace kroki::cadhost
