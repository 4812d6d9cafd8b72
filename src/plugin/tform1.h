// TForm1: the tool window. One page control with the settings, the
// operations with the block checklist and the log `Kontrol`, the sketch
// list, and the checks and reports with their lists; every command is a
// button whose handler runs one operation on the session to completion.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "app/workspace.h"
#include "host/view_events.h"
#include "plugin/command_hooks.h"

class QAbstractButton;
class QAbstractItemModel;
class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;

namespace kroki::host {
class HostApp;
}

namespace kroki::plugin {

class DialogSink;
class NeighbourNamesModel;
class ProfileTableModel;
class RoleTableModel;
class RowTableModel;
class WindowUiPort;

class TForm1 final : public QWidget, private host::ViewListener {
  Q_OBJECT

 public:
  static constexpr const char* kCaption = "TUVAN----Velmar Kroki Programı";
  static constexpr int kLeft = 30;
  static constexpr int kTop = 100;
  static constexpr int kWidth = 605;
  static constexpr int kHeight = 650;

  // host and dialogs must outlive the window. owner: the host's top-level
  // window that the tool window stays with (may be null).
  TForm1(host::HostApp& host, std::string database_path, DialogSink& dialogs, QWidget* owner,
         CommandHooks hooks = DefaultCommandHooks());
  ~TForm1() override;

  // Shows the window and runs its show handler: the height, the project
  // database (compacted, connected, upgraded), the lists, the role
  // resolution and the block list. On any failure shows "Tuvan Yüklenirken
  // hata oluştu.." with the error and closes the window; returns false then.
  bool ShowAndOpen();
  // Makes owner the window's owner (null: none), keeping its place.
  void SetOwner(QWidget* owner);
  // Called once the window has closed and released its session.
  void SetClosedHandler(std::function<void()> handler) { on_closed_ = std::move(handler); }

  app::Workspace& Session() { return *workspace_; }
  CommandHooks& Hooks() { return hooks_; }
  // True while a command runs.
  bool Running() const { return running_; }
  // The file of the project drawing, the one active when the window was
  // opened (or, when that one had no file, at the first command that
  // changes the project): those commands work on it and save it, whatever
  // drawing the view shows meanwhile.
  const std::string& ProjectDrawing() const { return project_drawing_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Pages (tform1_pages.cc).
  QWidget* BuildSettingsPage();
  QWidget* BuildLayerSettingsPage();
  QWidget* BuildSketchSettingsPage(bool second);
  QWidget* BuildOperationsPage();
  QWidget* BuildSketchListPage();
  QWidget* BuildChecksPage();
  QWidget* BuildList(const char* grid_name, QAbstractItemModel* model, const char* zoom_field, app::ExportTarget target,
                     QWidget* footer_extra = nullptr);
  QPushButton* CommandButton(const char* name, const char* caption, void (TForm1::*handler)());
  QPushButton* HiddenButton(const char* name, const char* caption);
  QCheckBox* HiddenSwitch(const char* name, const char* caption, bool* value);

  // Session and lists (tform1_lists.cc).
  void LoadProfileWidgets();
  void RefreshLists();
  void RefreshBlockList();
  void RefreshSketchList();
  // A double-click on the sketch list opens that sketch in the host's view.
  void OnSketchOpen(QListWidgetItem* item);
  void OnPageChanging(int next);
  void OnListMenu(QTableView* grid, app::ExportTarget target, const QPoint& position);
  void OnZoom(QTableView* grid, const char* field);

  // Commands (tform1_commands.cc).
  // activity: what the command does to the project ("divided"); such a
  // command holds the project exclusively while it runs, and does not run
  // when another process has it. Null for commands that write neither the
  // drawing file nor the database.
  // sets_ticks: the command is about the block list's ticks; any other
  // keeps them as they were (a read refills the list).
  void RunCommand(const QString& caption, const std::function<void()>& body, const char* activity = nullptr,
                  bool sets_ticks = false);
  // False, saying "Hiç ada seçilmedi", when no block is ticked.
  bool AnyBlockTicked();
  void RunHook(const QString& caption, const CommandHooks::Command& hook, const char* activity = nullptr);
  void SetCommandsEnabled(bool enabled);
  // Makes the project drawing the active one for a command that changes
  // the project; false, with the reason logged, when it is not open.
  bool BringProjectDrawing(const QString& caption);
  // Runs a command that changes the project as the command line does: its
  // database work is kept only once the project drawing is saved with
  // what the command did to it; when the command or the save fails, both
  // go back to what their files held before.
  // The state before it is kept in the project's undo record first.
  void RunKeepingProject(const QString& caption, const std::function<void()>& body);
  // The lists follow a drawing that was read again (an undo).
  void OnActiveDrawingChanged() override;
  void OnGrafikOku();
  void OnAdaBol();
  void OnKrokiOlustur();
  void OnFolyoAc();
  void OnAdalariAl();
  void OnBolmeBirlestir();
  void OnManuelBol();
  void OnBolmeAyir();
  void OnBolmeKaydet();
  void OnParsellerdenBolme();
  void OnParselBolmeDegistir();
  void OnIsaretle();
  void OnKaldir();
  void OnMeskun();
  void OnAdaSec();
  void OnSil();
  void OnGuncelle();
  void OnKaydet();
  void OnKontrol();
  void OnKoordineOzet();
  void OnAlanOzet();
  void OnCepheliAlan();
  void OnExcelGonder();
  void OnKomsuAdiExcel();
  void OnKomsuAdiTemizle();
  void OnTekDosya();
  void ShowError(const std::string& text);

  // Progress of long operations, from the host's progress events and the
  // operations' log lines.
  void OnProgressBegin(const std::string& caption, int total) override;
  void OnProgressStep(int done) override;
  void OnProgressEnd() override;
  void StartProgress(const QString& caption, int total);
  void StepProgress(const QString& label);
  void EndProgress();

  host::HostApp& host_;
  DialogSink& dialogs_;
  CommandHooks hooks_;
  std::function<void()> on_closed_;

  QTabWidget* pages_ = nullptr;
  QPlainTextEdit* log_ = nullptr;
  QListWidget* blocks_ = nullptr;
  QListWidget* sketches_ = nullptr;
  // The sketch list: its folder (the output folder) and the text its file
  // names begin with (the list prefix; empty: every sketch).
  std::string sketch_folder_;
  std::string sketch_prefix_;
  QProgressBar* progress_ = nullptr;
  QLabel* progress_label_ = nullptr;
  QPushButton* stop_ = nullptr;  // "Durdur", shown while a command runs
  QMenu* list_menu_ = nullptr;
  ProfileTableModel* profile_model_ = nullptr;
  RoleTableModel* role_model_ = nullptr;
  RowTableModel* area_list_ = nullptr;
  RowTableModel* overlap_list_ = nullptr;
  RowTableModel* point_check_list_ = nullptr;
  RowTableModel* sheet_list_ = nullptr;
  RowTableModel* point_list_ = nullptr;
  NeighbourNamesModel* neighbour_list_ = nullptr;
  RowTableModel* object_list_ = nullptr;
  RowTableModel* owner_list_ = nullptr;
  std::vector<QAbstractButton*> commands_;
  std::vector<std::function<void()>> profile_loaders_;

  std::unique_ptr<WindowUiPort> ui_;
  std::unique_ptr<app::Workspace> workspace_;
  bool running_ = false;
  std::string project_drawing_;
  bool closed_ = false;
  int progress_done_ = 0;
};

}  // namespace kroki::plugin
