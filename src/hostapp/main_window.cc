/*
 * Ties the host's open documents to the widgets around them. Menu commands and dialogs act on
 * host_, which answers through the ViewListener callbacks that refresh the layer panel, the
 * document list and the progress bar; a timer also runs RefreshDocuments to catch changes no
 * callback reports. The active drawing is the last one in the host's order, and much of the code
 * relies on that. Closing, undoing, redoing and switching from the list first ask
 * RefuseWhileCommandRuns. The tool library is shut down before the window leaves the host.
 */
#include "hostapp/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <exception>
#include <optional>
#include <set>

#include "app/settings.h"
#include "app/undo_record.h"
#include "cadhost/files.h"
#include "db/database.h"
#include "db/project_lock.h"
#include "host/tool_contract.h"
#include "hostapp/drawing_view.h"
#include "hostapp/layer_panel.h"
#include "hostapp/tool_library.h"
#include "texts/turkish.h"

namespace kroki::hostapp {

namespace {

// Window events run at most this often while a long operation reports
// progress, so that the window stays painted without slowing the work.
constexpr qint64 kEventsEveryMs = 50;

// How often the title looks whether the active drawing changed.
constexpr int kChangesEveryMs = 300;

// The drawings opened last, newest first, for "Son Açılanlar".
const char* const kRecentKey = "files/recent";
constexpr int kRecentCount = 8;

const char* const kDrawingFilter = "Çizimler (*.ncz *.dxf);;Tüm dosyalar (*)";

}  // namespace

MainWindow::MainWindow(cadhost::CadHost& host, QString tool_library, QWidget* parent)
    : QMainWindow(parent),
      host_(host),
      tool_library_(std::move(tool_library)),
      view_(new DrawingView(host, this)),
      layers_(new LayerPanel(host, this)),
      documents_(new QComboBox(this)),
      prompt_(new QLabel(this)),
      coordinates_(new QLabel(this)),
      progress_caption_(new QLabel(this)),
      progress_(new QProgressBar(this)) {
  setWindowTitle(tr("Kroki"));
  setCentralWidget(view_);
  addDockWidget(Qt::RightDockWidgetArea, layers_);
  messages_ = [this](const QString& caption, const QString& text) { QMessageBox::critical(this, caption, text); };
  ask_save_ = [this](const QString& drawing) {
    QMessageBox box(QMessageBox::Question, tr("Çizim Değişti"),
                    tr("%1 kaydedilmemiş değişiklikler içeriyor. Kaydedilsin mi?").arg(drawing), QMessageBox::NoButton,
                    this);
    QPushButton* save = box.addButton(tr("Kaydet"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(tr("Kaydetme"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(tr("İptal"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    // Esc and the box's close button count as cancel, so dismissing the question never discards
    // changes.
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save) return SaveAnswer::kSave;
    if (box.clickedButton() == discard) return SaveAnswer::kDiscard;
    return SaveAnswer::kCancel;
  };

  documents_->setMinimumContentsLength(24);
  documents_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  documents_->setToolTip(
      tr("Açık çizimler: seçilen gösterilir ve kaydedilir; \"*\" kaydedilmemiş değişikliği gösterir."));
  // Needs the view, the layer panel and the document list to exist already, since it connects to
  // them or places them in the menus and the toolbar.
  BuildMenus();

  prompt_->setMinimumWidth(200);
  statusBar()->addWidget(prompt_, 1);
  statusBar()->addWidget(progress_caption_);
  statusBar()->addWidget(progress_);
  progress_->setMaximumWidth(240);
  progress_->setTextVisible(true);
  progress_caption_->hide();
  progress_->hide();
  coordinates_->setMinimumWidth(260);
  statusBar()->addPermanentWidget(coordinates_);
  // A non-empty prompt means the view waits for the user, so this window comes to the front, over
  // whichever window started the pick. An empty prompt clears the label and its bold type.
  connect(view_, &DrawingView::PromptChanged, this, [this](const QString& prompt) {
    prompt_->setText(prompt.isEmpty() ? QString() : prompt + tr("   (Esc: vazgeç)"));
    QFont font = prompt_->font();
    font.setBold(!prompt.isEmpty());
    prompt_->setFont(font);
    if (!prompt.isEmpty()) {
      raise();
      activateWindow();
    }
  });
  // The second argument is written first: x = 3.14159 and y = 2.5 give "Y: 2.50   X: 3.14".
  connect(view_, &DrawingView::CursorMoved, this, [this](double x, double y) {
    coordinates_->setText(tr("Y: %1   X: %2").arg(y, 0, 'f', 2).arg(x, 0, 'f', 2));
  });
  connect(layers_, &LayerPanel::LayersChanged, view_, qOverload<>(&QWidget::update));
  // Choosing an open drawing in the list shows it and makes it the one
  // that commands and saves work on.
  connect(documents_, qOverload<int>(&QComboBox::activated), this, [this](int item) {
    // The command works on the active drawing: it stays while one runs.
    if (RefuseWhileCommandRuns()) {
      // The box already shows the user's choice when this signal arrives, so it is set back to the
      // row of the active drawing. Setting it from code does not emit activated again.
      documents_->setCurrentIndex(shown_active_);
      return;
    }
    // The row carries the document's address as a number. It is compared with the open documents
    // and not read through, so a row whose drawing is gone finds no match and nothing is
    // activated.
    const auto* chosen = reinterpret_cast<const cadhost::Document*>(documents_->itemData(item).toULongLong());
    for (int i = 0; i < host_.DocumentCount(); ++i) {
      if (&host_.DocumentAt(i) != chosen) continue;
      // The loop stops right after this call, because activating a document changes the order
      // being walked.
      host_.ActivateDocument(i);
      break;
    }
  });
  // The title and the list show a change ("*") as soon as there is one,
  // whatever made it.
  auto* changes = new QTimer(this);
  changes->setInterval(kChangesEveryMs);
  connect(changes, &QTimer::timeout, this, &MainWindow::RefreshDocuments);
  changes->start();

  // Failures of the tool library go through ShowMessage, so a sink set with SetMessageSink
  // receives them too.
  tool_ = std::make_unique<ToolLibrary>(host_, tool_library_.toStdString(),
                                        [this](const std::string& caption, const std::string& text) {
                                          ShowMessage(QString::fromStdString(caption), QString::fromStdString(text));
                                        });
  host_.Subscribe(this);
  // The tool library's windows find this window by its native id.
  host_.SetMainWindowHandle(static_cast<std::intptr_t>(winId()));
  last_events_.start();
  RefreshDocuments();
}

MainWindow::~MainWindow() {
  // The library goes first, while the host still knows this window as listener and main window.
  // closeEvent may have done this already; the call here covers a window destroyed without being
  // closed.
  ShutdownTool();
  host_.Unsubscribe(this);
  // The handle is cleared only while it is still this window's, so that of another window set
  // since then stays.
  if (host_.MainWindowHandle() == static_cast<std::intptr_t>(winId())) host_.SetMainWindowHandle(0);
}

QString MainWindow::DefaultToolLibraryPath() {
  const QByteArray chosen = qgetenv("KROKI_TOOL_LIBRARY");
  // An empty variable counts as unset and falls through to the file beside the program.
  if (!chosen.isEmpty()) return QString::fromLocal8Bit(chosen);
  return QCoreApplication::applicationDirPath() + "/zorelinK.so";
}

void MainWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(tr("&Dosya"));
  QAction* new_project = file->addAction(tr("&Yeni Proje..."), this, [this] {
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Yeni Proje: Çizimi Seçin"), DialogFolder(), tr(kDrawingFilter));
    if (!path.isEmpty()) NewProjectFor(path);
  });
  new_project->setObjectName("actionYeniProje");
  new_project->setToolTip(
      tr("Bir çizimi açar ve kroki aracını onun projesiyle açar; çizimin yanında proje yoksa "
         "kurmayı önerir."));
  QAction* open = file->addAction(tr("&Aç..."), this, &MainWindow::OpenWithDialog);
  open->setShortcut(QKeySequence::Open);
  recent_ = file->addMenu(tr("Son &Açılanlar"));
  recent_->setObjectName("menuSonAcilanlar");
  connect(recent_, &QMenu::aboutToShow, this, &MainWindow::RefreshRecentMenu);
  RefreshRecentMenu();
  QAction* save = file->addAction(tr("&Kaydet"), this, &MainWindow::Save);
  save->setShortcut(QKeySequence::Save);
  QAction* save_as = file->addAction(tr("&Farklı Kaydet..."), this, &MainWindow::SaveAs);
  save_as->setShortcut(QKeySequence::SaveAs);
  file->addAction(tr("Çizimi &Kapat"), this, &MainWindow::CloseDrawing);
  file->addSeparator();
  QAction* quit = file->addAction(tr("Çı&kış"), this, &QWidget::close);
  quit->setShortcut(QKeySequence::Quit);

  QMenu* edit = menuBar()->addMenu(tr("&Düzen"));
  undo_ = edit->addAction(tr("&Geri Al"), this, &MainWindow::UndoCommand);
  undo_->setObjectName("actionGeriAl");
  undo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  redo_ = edit->addAction(tr("&Yinele"), this, &MainWindow::RedoCommand);
  redo_->setObjectName("actionYinele");
  redo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
  connect(edit, &QMenu::aboutToShow, this, &MainWindow::RefreshEditMenu);

  QMenu* view = menuBar()->addMenu(tr("&Görünüm"));
  QAction* extent = view->addAction(tr("&Tümünü Göster"), view_, &DrawingView::ZoomExtent);
  extent->setShortcut(Qt::Key_Home);
  // The two zoom factors are each other's inverse: 2.0 times 0.5 is 1, so a step in and a step out
  // cancel.
  QAction* zoom_in = view->addAction(tr("&Yakınlaş"), view_, [this] { view_->ZoomBy(2.0); });
  zoom_in->setShortcut(QKeySequence::ZoomIn);
  QAction* zoom_out = view->addAction(tr("&Uzaklaş"), view_, [this] { view_->ZoomBy(0.5); });
  zoom_out->setShortcut(QKeySequence::ZoomOut);
  view->addSeparator();
  QAction* dark = view->addAction(tr("&Koyu Zemin"));
  dark->setCheckable(true);
  dark->setToolTip(tr("Çizimi koyu zeminde gösterir; açık renkler (sarı, camgöbeği) daha iyi okunur."));
  // The stored value is applied before toggled is connected, so loading it does not write it back.
  // For the same reason the view has to be told separately on the next line.
  dark->setChecked(QSettings().value("view/dark", false).toBool());
  view_->SetDarkBackground(dark->isChecked());
  connect(dark, &QAction::toggled, this, [this](bool on) {
    view_->SetDarkBackground(on);
    QSettings().setValue("view/dark", on);
  });
  view->addAction(layers_->toggleViewAction());

  QMenu* tools = menuBar()->addMenu(tr("&Araçlar"));
  QAction* tool = tools->addAction(tr("&Kroki Aracı"), this, &MainWindow::OpenTool);
  tool->setObjectName("actionKrokiAraci");

  QToolBar* bar = addToolBar(tr("Çizim"));
  bar->setObjectName("drawingBar");
  bar->setMovable(false);
  bar->addAction(open);
  bar->addAction(save);
  bar->addSeparator();
  bar->addAction(extent);
  bar->addAction(zoom_in);
  bar->addAction(zoom_out);
  bar->addSeparator();
  bar->addWidget(new QLabel(tr(" Çizim: "), bar));
  bar->addWidget(documents_);
  bar->addSeparator();
  bar->addAction(tool);
}

void MainWindow::ShowMessage(const QString& caption, const QString& text) {
  if (messages_) messages_(caption, text);
}

bool MainWindow::OpenDrawingFile(const QString& path) {
  try {
    // Override cursors form a stack, so this one must be taken off exactly once on either path. In
    // the failure path that happens before the message box, which would otherwise show the wait
    // cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    host_.OpenDrawing(QFileInfo(path).absoluteFilePath().toStdString());
    QApplication::restoreOverrideCursor();
  } catch (const std::exception& error) {
    QApplication::restoreOverrideCursor();
    ShowMessage(tr("Çizim Açılamadı"), tr("%1 açılamadı:\n%2").arg(path, texts::Turkish(error.what())));
    return false;
  }
  // Reached only after a successful open, so a file that could not be read does not enter the
  // recent list.
  RememberRecent(path);
  // Problems here do not make the open fail: the drawing is shown with what could be read and the
  // result is still true. With 12 problems the message names the count 12, lists the first ten and
  // ends with "...".
  const std::vector<std::string>& problems = host_.Active().ReadProblems();
  if (!problems.empty()) {
    QString text = tr("%1 okundu; %2 nesne ya da katman alınamadı:").arg(path).arg(problems.size());
    for (std::size_t i = 0; i < problems.size() && i < 10; ++i) text += "\n" + QString::fromStdString(problems[i]);
    if (problems.size() > 10) text += "\n...";
    ShowMessage(tr("Çizim Okundu"), text);
  }
  return true;
}

bool MainWindow::SaveDrawingFile(const QString& path) {
  try {
    host_.SaveDrawingAs(path.toStdString());
  } catch (const std::exception& error) {
    ShowMessage(tr("Çizim Kaydedilemedi"), tr("%1 kaydedilemedi:\n%2").arg(path, texts::Turkish(error.what())));
    return false;
  }
  // Updates the title and the list at once instead of at the next timer tick; a save under a new
  // path can change the name as well as remove the "*".
  RefreshDocuments();
  statusBar()->showMessage(tr("%1 kaydedildi.").arg(path), 4000);
  return true;
}

QString MainWindow::DialogFolder() const {
  // The folder of the drawing in view: the project's.
  if (host_.HasActive() && !host_.Active().Path().empty()) {
    return QFileInfo(QString::fromStdString(host_.Active().Path())).absolutePath();
  }
  const QStringList recent = RecentDrawings();
  // An empty result lets the file dialog choose its own starting folder, the working directory.
  return recent.isEmpty() ? QString() : QFileInfo(recent.front()).absolutePath();
}

QStringList MainWindow::RecentDrawings() { return QSettings().value(kRecentKey).toStringList(); }

void MainWindow::RememberRecent(const QString& path) {
  QStringList recent = RecentDrawings();
  const QString absolute = QFileInfo(path).absoluteFilePath();
  // Removing the path before putting it in front keeps it listed once: opening the third entry
  // again makes it the first. The absolute form is compared, so a relative path to the same file
  // matches too.
  recent.removeAll(absolute);
  recent.prepend(absolute);
  while (recent.size() > kRecentCount) recent.removeLast();
  QSettings().setValue(kRecentKey, recent);
}

void MainWindow::RefreshRecentMenu() {
  // Clearing deletes the actions this menu owns, and their connections with them, so repeated
  // refreshes do not pile up handlers.
  recent_->clear();
  const QStringList recent = RecentDrawings();
  for (int i = 0; i < recent.size(); ++i) {
    const QString path = recent[i];
    // The number after "&" is the entry's access key. The limit of eight entries keeps it to a
    // single digit.
    QAction* action = recent_->addAction(QString("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(path)));
    connect(action, &QAction::triggered, this, [this, path] { OpenDrawingFile(path); });
  }
  recent_->setEnabled(!recent.isEmpty());
}

void MainWindow::OpenWithDialog() {
  if (RefuseWhileCommandRuns()) return;
  const QString path = QFileDialog::getOpenFileName(this, tr("Çizim Aç"), DialogFolder(), tr(kDrawingFilter));
  if (!path.isEmpty()) OpenDrawingFile(path);
}

bool MainWindow::Save() {
  if (!host_.HasActive()) return false;
  const QString path = QString::fromStdString(host_.Active().Path());
  // A drawing that was never saved has no path, so a plain save turns into choosing one.
  if (path.isEmpty()) return SaveAs();
  return SaveDrawingFile(path);
}

bool MainWindow::SaveAs() {
  if (!host_.HasActive()) return false;
  QString path = QFileDialog::getSaveFileName(this, tr("Farklı Kaydet"), QString::fromStdString(host_.Active().Path()),
                                              tr("Çizim (*.ncz);;DXF (*.dxf)"));
  if (path.isEmpty()) return false;
  const QString extension = QString::fromStdString(cadhost::FileExtension(path.toStdString()));
  if (extension != ".ncz" && extension != ".dxf") path += ".ncz";
  return SaveDrawingFile(path);
}

void MainWindow::CloseDrawing() {
  if (RefuseWhileCommandRuns()) return;
  CloseActiveAsking();
}

bool MainWindow::RefuseWhileCommandRuns() {
  // The flag is a dynamic property of the application object, which other code can set without
  // knowing this window. If it was never set, the invalid variant reads as false and nothing is
  // refused.
  if (!QCoreApplication::instance()->property(host::kCommandRunningProperty).toBool()) return false;
  statusBar()->showMessage(tr("Kroki aracında bir komut çalışıyor; bitince (ya da \"Durdur\" ile durunca) yeniden "
                              "deneyin."),
                           6000);
  return true;
}

bool MainWindow::SaveOrDiscardActive() {
  if (!host_.HasActive() || !host_.Active().Modified()) return true;
  // The active drawing is at the last host index. Its title ends in "*" because it is modified,
  // and the mark is dropped for the question: "plan.ncz*" is asked about as "plan.ncz".
  QString name = DocumentTitle(host_.DocumentCount() - 1);
  if (name.endsWith('*')) name.chop(1);
  switch (ask_save_(name)) {
    case SaveAnswer::kSave:
      // Passes on the result of the save, so a failed write or a cancelled "Farklı Kaydet" dialog
      // stops the close instead of losing the changes.
      return Save();
    case SaveAnswer::kDiscard:
      return true;
    case SaveAnswer::kCancel:
      break;
  }
  return false;
}

bool MainWindow::CloseActiveAsking() {
  if (!host_.HasActive()) return false;
  if (!SaveOrDiscardActive()) return false;
  // By now the changes are saved or given up, so the command needs no further question.
  host_.RunCommand("CLOSE ACTIVEPROJECT");
  return true;
}

bool MainWindow::UndoCommand() { return UndoOrRedo(true); }

bool MainWindow::RedoCommand() { return UndoOrRedo(false); }

void MainWindow::RefreshEditMenu() {
  std::optional<app::UndoStep> undo;
  std::optional<app::UndoStep> redo;
  // The undo record is found by the drawing's path. Without one both steps stay empty, and the
  // actions are disabled under their plain names.
  if (host_.HasActive() && !host_.Active().Path().empty()) {
    const app::UndoRecord record(host_.Active().Path());
    undo = record.NextUndo();
    redo = record.NextRedo();
  }
  undo_->setText(undo ? tr("&Geri Al: %1").arg(QString::fromStdString(undo->caption)) : tr("&Geri Al"));
  redo_->setText(redo ? tr("&Yinele: %1").arg(QString::fromStdString(redo->caption)) : tr("&Yinele"));
  undo_->setEnabled(undo.has_value());
  redo_->setEnabled(redo.has_value());
}

// Undo and redo differ only in the step taken and in the wording. The checks run from cheap to
// costly and each ends with a message and false: a running command, no path, no step, unsaved
// changes, a project in use. Only then is the record applied, after which the drawing is closed
// and read again from its file.
bool MainWindow::UndoOrRedo(bool undo) {
  if (RefuseWhileCommandRuns()) return false;
  const QString caption = undo ? tr("Geri Al") : tr("Yinele");
  if (!host_.HasActive() || host_.Active().Path().empty()) {
    statusBar()->showMessage(undo ? tr("Geri alınacak komut yok.") : tr("Yinelenecek komut yok."), 4000);
    return false;
  }
  // A copy, because closing the document below destroys the original while the path is still
  // needed to open it again.
  const std::string drawing = host_.Active().Path();
  app::UndoRecord record(drawing);
  const std::optional<app::UndoStep> step = undo ? record.NextUndo() : record.NextRedo();
  if (!step) {
    statusBar()->showMessage(undo ? tr("Geri alınacak komut yok.") : tr("Yinelenecek komut yok."), 4000);
    return false;
  }
  // The drawing is read again from its file at the end, which would drop changes that exist only
  // in memory.
  if (host_.Active().Modified()) {
    ShowMessage(caption, tr("%1 kaydedilmemiş değişiklikler içeriyor; önce kaydedin ya da kaydetmeden kapatıp "
                            "yeniden açın.")
                             .arg(QString::fromStdString(drawing)));
    return false;
  }
  std::string why;
  // Lives outside the try block, so the project stays locked until the function returns, through
  // the reopening of the drawing as well. On failure why tells the user who holds it.
  const std::optional<db::ProjectLock> lock =
      db::ProjectLock::TryExclusive(step->database, undo ? "undone" : "redone", &why);
  if (!lock) {
    ShowMessage(
        caption,
        tr("Proje başka bir işlemde kullanılıyor (%1); hiçbir şey değişmedi.").arg(QString::fromStdString(why)));
    return false;
  }
  try {
    // The password and the database connection end with this block, before the drawing is opened
    // again.
    const app::Secret password = app::DatabasePassword();
    db::Database database(step->database, password.Reveal());
    if (undo) {
      record.Undo(database, password.Reveal());
    } else {
      record.Redo(database, password.Reveal());
    }
  } catch (const std::exception& error) {
    ShowMessage(caption, tr("%1 yapılamadı; hiçbir şey değişmedi:\n%2")
                             .arg(QString::fromStdString(step->caption), texts::Turkish(error.what())));
    return false;
  }
  // The drawing as its file holds it now.
  host_.RunCommand("CLOSE ACTIVEPROJECT");
  // The result is not passed on: the step has been applied by now, so the function returns true
  // even if the drawing cannot be shown, and OpenDrawingFile has then reported the reason.
  OpenDrawingFile(QString::fromStdString(drawing));
  statusBar()->showMessage(
      (undo ? tr("Geri alındı: %1") : tr("Yinelendi: %1")).arg(QString::fromStdString(step->caption)), 6000);
  RefreshEditMenu();
  return true;
}

bool MainWindow::NewProjectFor(const QString& drawing) {
  if (!OpenDrawingFile(drawing)) return false;
  return OpenTool();
}

bool MainWindow::OpenTool() { return tool_->Open(); }

void MainWindow::ShutdownTool() {
  if (tool_) tool_->Shutdown();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (RefuseWhileCommandRuns()) {
    event->ignore();
    return;
  }
  // A pick still waiting for a point is ended before the questions, so nothing waits on a view
  // that is going away.
  if (view_->Picking()) view_->CancelPick();
  // Every changed drawing is asked about, the active one first; "İptal"
  // keeps the window and every drawing open.
  std::vector<const cadhost::Document*> changed;
  for (int i = host_.DocumentCount() - 1; i >= 0; --i) {
    if (host_.DocumentAt(i).Modified()) changed.push_back(&host_.DocumentAt(i));
  }
  // Documents are kept by address because activating one reorders the host. With A, B, C all
  // changed, C is asked about first; activating B then gives A, C, B, and indices taken beforehand
  // would point at the wrong drawings.
  for (const cadhost::Document* document : changed) {
    for (int i = 0; i < host_.DocumentCount(); ++i) {
      if (&host_.DocumentAt(i) != document) continue;
      host_.ActivateDocument(i);
      break;
    }
    // Discarding here closes nothing, so "İptal" at a later question still finds the earlier
    // drawings open with their changes. Those answered with save have already been written.
    if (!SaveOrDiscardActive()) {
      event->ignore();
      return;
    }
  }
  ShutdownTool();
  event->accept();
}

// --- The open drawings -----------------------------------------------------------

void MainWindow::OnActiveDrawingChanged() {
  RefreshDocuments();
  layers_->Refresh();
}

void MainWindow::OnRegen() { layers_->Refresh(); }

// The index counts in the host's order, where the active drawing is last, and not in the order of
// the list, which RefreshDocuments sorts by opening.
QString MainWindow::DocumentTitle(int index) const {
  const cadhost::Document& document = host_.DocumentAt(index);
  QString title;
  if (document.Path().empty()) {
    const auto number = untitled_numbers_.find(&document);
    // A drawing not yet numbered is shown with the number RefreshDocuments would give it next:
    // with untitled_ at 2 it reads "Adsız 3". Nothing is stored here.
    title = tr("Adsız %1").arg(number == untitled_numbers_.end() ? untitled_ + 1 : number->second);
  } else {
    const QFileInfo file(QString::fromStdString(document.Path()));
    title = file.fileName();
    // Two drawings of one name from different folders are told apart by
    // their folders.
    for (int i = 0; i < host_.DocumentCount(); ++i) {
      const std::string& other = host_.DocumentAt(i).Path();
      // Documents with the same path are passed over, since the folder could not tell them apart.
      // With /a/plan.ncz and /b/plan.ncz open, the titles become "plan.ncz (/a)" and "plan.ncz
      // (/b)".
      if (i == index || other.empty() || other == document.Path()) continue;
      if (QFileInfo(QString::fromStdString(other)).fileName() == title) {
        title += " (" + QDir::toNativeSeparators(file.absolutePath()) + ")";
        break;
      }
    }
  }
  if (document.Modified()) title += "*";
  return title;
}

void MainWindow::RefreshDocuments() {
  const int count = host_.DocumentCount();
  std::set<const cadhost::Document*> open;
  for (int i = 0; i < count; ++i) open.insert(&host_.DocumentAt(i));
  // Closed drawings leave the records; a saved untitled one keeps no
  // number.
  for (auto it = open_order_.begin(); it != open_order_.end();) {
    it = open.contains(it->first) ? std::next(it) : open_order_.erase(it);
  }
  for (auto it = untitled_numbers_.begin(); it != untitled_numbers_.end();) {
    it = open.contains(it->first) && it->first->Path().empty() ? std::next(it) : untitled_numbers_.erase(it);
  }
  // The host's order is the order of activation; the list keeps the order
  // of opening.
  std::vector<std::pair<int, int>> listed;  // open order, host index
  for (int i = 0; i < count; ++i) {
    const cadhost::Document* document = &host_.DocumentAt(i);
    // Both counters only grow, so a number is not handed out twice: after "Adsız 1" is closed, the
    // next new drawing is "Adsız 2".
    if (!open_order_.contains(document)) open_order_[document] = ++opened_;
    if (document->Path().empty() && !untitled_numbers_.contains(document)) untitled_numbers_[document] = ++untitled_;
    listed.emplace_back(open_order_[document], i);
  }
  // Pairs sort by open order first. If A, B, C were opened and A was activated again, the host
  // holds B, C, A and the pairs are (2,0), (3,1), (1,2). Sorted, they list A, B, C, and A's host
  // index 2 equals count - 1, so active becomes row 0.
  std::sort(listed.begin(), listed.end());
  QStringList titles;
  int active = -1;
  for (std::size_t item = 0; item < listed.size(); ++item) {
    titles << DocumentTitle(listed[item].second);
    if (listed[item].second == count - 1) active = static_cast<int>(item);
  }
  // The timer comes here several times a second. Leaving when nothing shown has changed spares the
  // box a rebuild, which would disturb a user who has the list open.
  if (titles == shown_titles_ && active == shown_active_ && documents_->count() == count) return;
  shown_titles_ = titles;
  shown_active_ = active;
  // Clearing and filling the box moves its current index; with signals blocked those passing
  // states reach no listener.
  documents_->blockSignals(true);
  documents_->clear();
  for (std::size_t item = 0; item < listed.size(); ++item) {
    const cadhost::Document& document = host_.DocumentAt(listed[item].second);
    documents_->addItem(titles[static_cast<int>(item)],
                        QVariant::fromValue(static_cast<qulonglong>(reinterpret_cast<std::uintptr_t>(&document))));
    documents_->setItemData(static_cast<int>(item), QString::fromStdString(document.Path()), Qt::ToolTipRole);
  }
  documents_->setCurrentIndex(active);
  documents_->setEnabled(count > 0);
  documents_->blockSignals(false);
  setWindowTitle(count == 0 ? tr("Kroki") : tr("%1 - Kroki").arg(DocumentTitle(count - 1)));
}

// --- Progress ------------------------------------------------------------------------

void MainWindow::KeepPainted() {
  if (last_events_.elapsed() < kEventsEveryMs) return;
  // Paint and timers, not the user's clicks: a long operation is not
  // entered again from the window.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  // Restarted after the events, so the time they took does not count towards the next interval.
  last_events_.restart();
}

void MainWindow::OnProgressBegin(const std::string& caption, int total) {
  // Operations begin again to change the caption (a point check per area)
  // as often as they begin anew: the display shows the latest, and any end
  // clears it.
  progress_caption_->setText(QString::fromStdString(caption));
  // A range of 0 to 0 makes the bar a busy indicator, used when the total is zero or negative and
  // so unknown.
  progress_->setRange(0, total > 0 ? total : 0);
  progress_->setValue(0);
  progress_caption_->show();
  progress_->show();
  // Runs events directly and not through KeepPainted, whose interval could hold back the new
  // caption.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  last_events_.restart();
}

void MainWindow::OnProgressStep(int done) {
  // Steps after an inner operation's end are the outer one's: shown again.
  if (progress_->isHidden()) {
    progress_caption_->show();
    progress_->show();
  }
  // QProgressBar ignores a value beyond its range, so 45 of 40 is cut to 40 and fills the bar. A
  // busy bar has maximum 0 and is left alone.
  if (progress_->maximum() > 0) progress_->setValue(std::min(done, progress_->maximum()));
  KeepPainted();
}

void MainWindow::OnProgressEnd() {
  progress_caption_->hide();
  progress_caption_->clear();
  progress_->hide();
  // The layers are listed again once per operation and not at each step, since Refresh rebuilds
  // every row.
  layers_->Refresh();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace kroki::hostapp
