// The host application's main window: the drawing view over the embedded
// host, the layer panel, the open drawings, the status line with picks'
// prompts and progress, and the menu command that opens the tool library.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cadhost/cad_host.h"
#include "host/view_events.h"

class QAction;
class QComboBox;
class QMenu;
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
  // What to do with a changed drawing about to be closed.
  enum class SaveAnswer { kSave, kDiscard, kCancel };
  // Asks it for the drawing named: "Kaydet / Kaydetme / İptal" in a box
  // unless a test swaps it.
  using SaveQuestion = std::function<SaveAnswer(const QString& drawing)>;

  // tool_library is the file "Araçlar > Kroki Aracı" loads.
  MainWindow(cadhost::CadHost& host, QString tool_library, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The tool library beside the program (zorelinK.so in the program's
  // folder), or the file KROKI_TOOL_LIBRARY names when it is set.
  static QString DefaultToolLibraryPath();

  void SetMessageSink(MessageSink sink) { messages_ = std::move(sink); }
  void SetSaveQuestion(SaveQuestion question) { ask_save_ = std::move(question); }

  // The name of the open drawing at index (0: the first opened) as the
  // list and the title show it: its file's name, with its folder when
  // another open drawing has a file of that name, and "*" when it holds
  // unsaved changes.
  QString DocumentTitle(int index) const;

  // Opens a drawing and shows it; on failure a message with the reason,
  // and the drawings open before stay as they were.
  bool OpenDrawingFile(const QString& path);
  // Saves the active drawing to path (.ncz or .dxf by its extension).
  bool SaveDrawingFile(const QString& path);
  // "Kroki Aracı": loads the tool library on first use and opens its
  // window (see ToolLibrary::Open).
  bool OpenTool();
  // The drawings opened last, newest first ("Dosya > Son Açılanlar").
  static QStringList RecentDrawings();
  // "Dosya > Yeni Proje...": opens the drawing and the tool window on it,
  // which sets up a project beside the drawing when it has none.
  bool NewProjectFor(const QString& drawing);
  // Takes the host objects back from the tool library and lets it go, as
  // closing the window does.
  void ShutdownTool();
  // "Düzen > Geri Al" / "Yinele": the project of the active drawing as it
  // was before its last command (or before the last undo), read again into
  // the view. False, with the reason shown, when nothing was changed.
  bool UndoCommand();
  bool RedoCommand();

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
  bool Save();
  bool SaveAs();
  void CloseDrawing();
  bool UndoOrRedo(bool undo);
  // True, saying so in the status line, while a command of the tool window
  // runs: the drawings are then neither closed, opened over nor switched.
  bool RefuseWhileCommandRuns();
  // Where the file dialogs open: the folder of the drawing in view, else of
  // the drawing opened last.
  QString DialogFolder() const;
  static void RememberRecent(const QString& path);
  void RefreshRecentMenu();
  // Names the next undo and redo in the "Düzen" menu.
  void RefreshEditMenu();
  // Closes the active drawing, asking first when it holds unsaved
  // changes; false when the user kept it open (or its save failed).
  bool CloseActiveAsking();
  // Asks about the active drawing when it holds unsaved changes and saves
  // it when told to; false when the close is to stop.
  bool SaveOrDiscardActive();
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
  SaveQuestion ask_save_;
  QMenu* recent_ = nullptr;
  QAction* undo_ = nullptr;
  QAction* redo_ = nullptr;
  // The order in which the open drawings were first seen (the list keeps
  // it whichever is active), and the number of each untitled one
  // ("Adsız n"); both kept while the drawing stays open.
  std::map<const cadhost::Document*, int> open_order_;
  int opened_ = 0;
  std::map<const cadhost::Document*, int> untitled_numbers_;
  int untitled_ = 0;
  // What the list and the title last showed, to redraw them only on a
  // change.
  QStringList shown_titles_;
  int shown_active_ = -1;
  QElapsedTimer last_events_;
};

}  // namespace kroki::hostapp
