// The host application's main window: the drawing view over the embedded
// host, the layer panel, the open drawings, the status line with picks'
// prompts and progress, and the menu command that opens the tool library.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cadhost/cad_host.h"
#include "host/view_events.h"

class QComboBox;
class QLabel;
class QProgressBar;

namespace kroki::hostapp {

class DrawingView;
class LayerPanel;
class ToolLibrary;

class MainWindow : public QMainWindow, public host::ViewListener {
  Q_OBJECT

 public:
  // Shows a failure to the user: a message box unless a test swaps it.
  using MessageSink = std::function<void(const QString& caption, const QString& text)>;

  // tool_library is the file "Araçlar > Kroki Aracı" loads.
  MainWindow(cadhost::CadHost& host, QString tool_library, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The tool library beside the program (zorelinK.so in the program's
  // folder), or the file KROKI_TOOL_LIBRARY names when it is set.
  static QString DefaultToolLibraryPath();

  void SetMessageSink(MessageSink sink) { messages_ = std::move(sink); }

  // Opens a drawing and shows it; on failure a message with the reason,
  // and the drawings open before stay as they were.
  bool OpenDrawingFile(const QString& path);
  // Saves the active drawing to path (.ncz or .dxf by its extension).
  bool SaveDrawingFile(const QString& path);
  // "Kroki Aracı": loads the tool library on first use and opens its
  // window (see ToolLibrary::Open).
  bool OpenTool();
  // Takes the host objects back from the tool library and lets it go, as
  // closing the window does.
  void ShutdownTool();

  DrawingView* View() const { return view_; }
  LayerPanel* Layers() const { return layers_; }
  QComboBox* Documents() const { return documents_; }
  QProgressBar* Progress() const { return progress_; }
  QLabel* ProgressCaption() const { return progress_caption_; }
  QLabel* PromptLabel() const { return prompt_; }
  ToolLibrary* Tool() const { return tool_.get(); }

  // --- host::ViewListener
  void OnActiveDrawingChanged() override;
  void OnRegen() override;
  void OnProgressBegin(const std::string& caption, int total) override;
  void OnProgressStep(int done) override;
  void OnProgressEnd() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  void OpenWithDialog();
  void Save();
  void SaveAs();
  void CloseDrawing();
  void ShowMessage(const QString& caption, const QString& text);
  void RefreshDocuments();
  void KeepPainted();

  cadhost::CadHost& host_;
  QString tool_library_;
  MessageSink messages_;
  DrawingView* view_;
  LayerPanel* layers_;
  QComboBox* documents_;
  QLabel* prompt_;
  QLabel* coordinates_;
  QLabel* progress_caption_;
  QProgressBar* progress_;
  std::unique_ptr<ToolLibrary> tool_;
  // The open drawings, oldest first (the last is active), with their
  // names for the list.
  std::vector<const cadhost::Document*> stack_;
  std::vector<QString> titles_;
  int untitled_ = 0;
  QElapsedTimer last_events_;
  int progress_depth_ = 0;
};

}  // namespace kroki::hostapp
