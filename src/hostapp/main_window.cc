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
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QSettings>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QToolBar>

#include <exception>

#include "cadhost/files.h"
#include "hostapp/drawing_view.h"
#include "hostapp/layer_panel.h"
#include "hostapp/tool_library.h"

namespace kroki::hostapp {

namespace {

// Window events run at most this often while a long operation reports
// progress, so that the window stays painted without slowing the work.
constexpr qint64 kEventsEveryMs = 50;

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

  documents_->setMinimumContentsLength(24);
  documents_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  documents_->setToolTip(tr("Açık çizimler: en son açılan etkindir; onu kapatınca bir öncekine dönülür."));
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
  connect(view_, &DrawingView::CursorMoved, this, [this](double x, double y) {
    coordinates_->setText(tr("Y: %1   X: %2").arg(y, 0, 'f', 2).arg(x, 0, 'f', 2));
  });
  connect(layers_, &LayerPanel::LayersChanged, view_, qOverload<>(&QWidget::update));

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
  ShutdownTool();
  host_.Unsubscribe(this);
  if (host_.MainWindowHandle() == static_cast<std::intptr_t>(winId())) host_.SetMainWindowHandle(0);
}

QString MainWindow::DefaultToolLibraryPath() {
  const QByteArray chosen = qgetenv("KROKI_TOOL_LIBRARY");
  if (!chosen.isEmpty()) return QString::fromLocal8Bit(chosen);
  return QCoreApplication::applicationDirPath() + "/zorelinK.so";
}

void MainWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(tr("&Dosya"));
  QAction* open = file->addAction(tr("&Aç..."), this, &MainWindow::OpenWithDialog);
  open->setShortcut(QKeySequence::Open);
  QAction* save = file->addAction(tr("&Kaydet"), this, &MainWindow::Save);
  save->setShortcut(QKeySequence::Save);
  QAction* save_as = file->addAction(tr("&Farklı Kaydet..."), this, &MainWindow::SaveAs);
  save_as->setShortcut(QKeySequence::SaveAs);
  file->addAction(tr("Çizimi &Kapat"), this, &MainWindow::CloseDrawing);
  file->addSeparator();
  QAction* quit = file->addAction(tr("Çı&kış"), this, &QWidget::close);
  quit->setShortcut(QKeySequence::Quit);

  QMenu* view = menuBar()->addMenu(tr("&Görünüm"));
  QAction* extent = view->addAction(tr("&Tümünü Göster"), view_, &DrawingView::ZoomExtent);
  extent->setShortcut(Qt::Key_Home);
  QAction* zoom_in = view->addAction(tr("&Yakınlaş"), view_, [this] { view_->ZoomBy(2.0); });
  zoom_in->setShortcut(QKeySequence::ZoomIn);
  QAction* zoom_out = view->addAction(tr("&Uzaklaş"), view_, [this] { view_->ZoomBy(0.5); });
  zoom_out->setShortcut(QKeySequence::ZoomOut);
  view->addSeparator();
  QAction* dark = view->addAction(tr("&Koyu Zemin"));
  dark->setCheckable(true);
  dark->setToolTip(tr("Çizimi koyu zeminde gösterir; açık renkler (sarı, camgöbeği) daha iyi okunur."));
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
    QApplication::setOverrideCursor(Qt::WaitCursor);
    host_.OpenDrawing(QFileInfo(path).absoluteFilePath().toStdString());
    QApplication::restoreOverrideCursor();
  } catch (const std::exception& error) {
    QApplication::restoreOverrideCursor();
    ShowMessage(tr("Çizim Açılamadı"), tr("%1 açılamadı:\n%2").arg(path, QString::fromStdString(error.what())));
    return false;
  }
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
    ShowMessage(tr("Çizim Kaydedilemedi"), tr("%1 kaydedilemedi:\n%2").arg(path, QString::fromStdString(error.what())));
    return false;
  }
  RefreshDocuments();
  statusBar()->showMessage(tr("%1 kaydedildi.").arg(path), 4000);
  return true;
}

void MainWindow::OpenWithDialog() {
  const QString path = QFileDialog::getOpenFileName(this, tr("Çizim Aç"), QString(), tr(kDrawingFilter));
  if (!path.isEmpty()) OpenDrawingFile(path);
}

void MainWindow::Save() {
  if (!host_.HasActive()) return;
  const QString path = QString::fromStdString(host_.Active().Path());
  if (path.isEmpty()) {
    SaveAs();
    return;
  }
  SaveDrawingFile(path);
}

void MainWindow::SaveAs() {
  if (!host_.HasActive()) return;
  QString path = QFileDialog::getSaveFileName(this, tr("Farklı Kaydet"), QString::fromStdString(host_.Active().Path()),
                                              tr("Çizim (*.ncz);;DXF (*.dxf)"));
  if (path.isEmpty()) return;
  const QString extension = QString::fromStdString(cadhost::FileExtension(path.toStdString()));
  if (extension != ".ncz" && extension != ".dxf") path += ".ncz";
  SaveDrawingFile(path);
}

void MainWindow::CloseDrawing() {
  if (!host_.HasActive()) return;
  host_.RunCommand("CLOSE ACTIVEPROJECT");
}

bool MainWindow::OpenTool() { return tool_->Open(); }

void MainWindow::ShutdownTool() {
  if (tool_) tool_->Shutdown();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (view_->Picking()) view_->CancelPick();
  ShutdownTool();
  event->accept();
}

// --- The open drawings -----------------------------------------------------------

void MainWindow::OnActiveDrawingChanged() {
  const int count = host_.DocumentCount();
  // The host opens drawings on top and closes the active one, so the list
  // follows by its length.
  while (static_cast<int>(stack_.size()) > count) {
    stack_.pop_back();
    titles_.pop_back();
  }
  while (static_cast<int>(stack_.size()) < count) {
    const cadhost::Document& active = host_.Active();
    stack_.push_back(&active);
    titles_.push_back(active.Path().empty() ? tr("Adsız %1").arg(++untitled_)
                                            : QFileInfo(QString::fromStdString(active.Path())).fileName());
  }
  RefreshDocuments();
  layers_->Refresh();
}

void MainWindow::OnRegen() { layers_->Refresh(); }

void MainWindow::RefreshDocuments() {
  // A saved untitled drawing takes its file's name.
  for (std::size_t i = 0; i < stack_.size(); ++i) {
    if (i + 1 == stack_.size() && !stack_[i]->Path().empty()) {
      titles_[i] = QFileInfo(QString::fromStdString(stack_[i]->Path())).fileName();
    }
  }
  documents_->blockSignals(true);
  documents_->clear();
  auto* model = qobject_cast<QStandardItemModel*>(documents_->model());
  for (std::size_t i = 0; i < stack_.size(); ++i) {
    documents_->addItem(titles_[i]);
    documents_->setItemData(static_cast<int>(i), QString::fromStdString(stack_[i]->Path()), Qt::ToolTipRole);
    // Only the last opened drawing is active; the ones below come back
    // when it is closed.
    if (model && i + 1 < stack_.size()) model->item(static_cast<int>(i))->setEnabled(false);
  }
  documents_->setCurrentIndex(static_cast<int>(stack_.size()) - 1);
  documents_->setEnabled(!stack_.empty());
  documents_->blockSignals(false);
  setWindowTitle(stack_.empty() ? tr("Kroki") : tr("%1 - Kroki").arg(titles_.back()));
}

// --- Progress ------------------------------------------------------------------------

void MainWindow::KeepPainted() {
  if (last_events_.elapsed() < kEventsEveryMs) return;
  // Paint and timers, not the user's clicks: a long operation is not
  // entered again from the window.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  last_events_.restart();
}

void MainWindow::OnProgressBegin(const std::string& caption, int total) {
  ++progress_depth_;
  progress_caption_->setText(QString::fromStdString(caption));
  progress_->setRange(0, total > 0 ? total : 0);
  progress_->setValue(0);
  progress_caption_->show();
  progress_->show();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  last_events_.restart();
}

void MainWindow::OnProgressStep(int done) {
  if (progress_->maximum() > 0) progress_->setValue(std::min(done, progress_->maximum()));
  KeepPainted();
}

void MainWindow::OnProgressEnd() {
  if (progress_depth_ > 0) --progress_depth_;
  if (progress_depth_ > 0) return;
  progress_caption_->hide();
  progress_->hide();
  layers_->Refresh();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace kroki::hostapp
