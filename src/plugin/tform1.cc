#include "plugin/tform1.h"

#include <exception>

#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/settings.h"
#include "host/host_app.h"
#include "plugin/dialog_sink.h"
#include "plugin/neighbour_names_model.h"
#include "plugin/profile_model.h"
#include "plugin/role_model.h"
#include "plugin/row_model.h"
#include "plugin/window_ui_port.h"
#include "texts/turkish.h"

namespace kroki::plugin {
namespace {

// A tool window stays above its owner, the host's main window, and under
// the owner's message boxes; one without an owner stays above everything,
// lest it go behind the host's window.
Qt::WindowFlags WindowFlagsFor(QWidget* owner) {
  return owner != nullptr ? Qt::WindowFlags(Qt::Tool) : Qt::Tool | Qt::WindowStaysOnTopHint;
}

}  // namespace

TForm1::TForm1(host::HostApp& host, std::string database_path, DialogSink& dialogs, QWidget* owner, CommandHooks hooks)
    : QWidget(owner, WindowFlagsFor(owner)), host_(host), dialogs_(dialogs), hooks_(std::move(hooks)) {
  setObjectName("Form1");
  setWindowTitle(QString::fromUtf8(kCaption));
  // The log exists before the session, which writes to it from the start.
  log_ = new QPlainTextEdit(this);
  log_->setObjectName("Kontrol");
  log_->setReadOnly(true);
  log_->setPlainText(QStringLiteral("Kontrol"));
  ui_ = std::make_unique<WindowUiPort>(*this, *log_, dialogs_);
  workspace_ = std::make_unique<app::Workspace>(host_, *ui_, std::move(database_path), app::DatabasePassword());

  pages_ = new QTabWidget(this);
  pages_->setObjectName("cxPageControl1");
  pages_->addTab(BuildSettingsPage(), QStringLiteral("Ayarlar"));
  pages_->addTab(BuildOperationsPage(), QStringLiteral("İşlemler"));
  pages_->addTab(BuildSketchListPage(), QStringLiteral("Kroki Listesi"));
  pages_->addTab(BuildChecksPage(), QStringLiteral("Kontroller/Raporlar"));
  pages_->setCurrentIndex(0);
  connect(pages_, &QTabWidget::currentChanged, this, &TForm1::OnPageChanging);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(pages_);

  // The creation handler places the window; its height is set when shown.
  setGeometry(kLeft, kTop, kWidth, kHeight);
}

TForm1::~TForm1() {
  if (!closed_) {
    // Destroyed without closing (with its owner, or with the library):
    // the session ends here, and the library forgets the window.
    closed_ = true;
    host_.Unsubscribe(this);
    workspace_->Close();
    if (on_closed_) on_closed_();
  }
}

void TForm1::SetOwner(QWidget* owner) {
  if (parentWidget() == owner) return;
  const QRect place = geometry();
  const bool visible = isVisible();
  setParent(owner, WindowFlagsFor(owner));
  setGeometry(place);
  if (visible) show();
}

bool TForm1::ShowAndOpen() {
  // Place and size are those of the whole window, frame included (as the
  // surveyor sees it on the screen); the frame is known once it is shown.
  move(kLeft, kTop);
  show();
  const QSize frame = frameGeometry().size() - geometry().size();
  resize(kWidth - frame.width(), kHeight - frame.height());
  try {
    try {
      workspace_->OpenOrThrow();
      dialogs_.SetStartFolder(QFileInfo(QString::fromStdString(workspace_->Database().Path())).absolutePath());
      try {
        project_drawing_ = host_.ActiveDrawingPath();
      } catch (const std::exception&) {
        // No drawing is open yet: the first command that needs one takes
        // the active one then.
      }
      profile_model_->Load(workspace_.get());
      role_model_->Load(workspace_.get());
      LoadProfileWidgets();
      RefreshBlockList();
      RefreshLists();
      RefreshSketchList();
    } catch (const app::WorkspaceOpenError&) {
      throw;
    } catch (const std::exception& e) {
      throw app::WorkspaceOpenError(std::string(app::Workspace::kOpenErrorPrefix) + e.what());
    }
  } catch (const std::exception& e) {
    // "Tuvan Yüklenirken hata oluştu.." and the reason, in Turkish.
    std::string text = e.what();
    const std::string prefix = app::Workspace::kOpenErrorPrefix;
    QString shown = QString::fromStdString(text);
    if (text.rfind(prefix, 0) == 0) {
      shown = QString::fromStdString(prefix) + texts::Turkish(text.substr(prefix.size()));
    }
    ui_->Log(kErrorPrefix + shown.toStdString());
    dialogs_.Error(this, shown);
    close();
    return false;
  }
  host_.Subscribe(this);
  return true;
}

void TForm1::closeEvent(QCloseEvent* event) {
  // An operation in progress keeps the window: its session is in use.
  if (running_) {
    event->ignore();
    return;
  }
  if (!closed_) {
    closed_ = true;
    host_.Unsubscribe(this);
    profile_model_->Load(nullptr);
    role_model_->Load(nullptr);
    neighbour_list_->Load(nullptr);
    workspace_->Close();
    if (on_closed_) on_closed_();
  }
  event->accept();
  deleteLater();
}

void TForm1::ShowError(const std::string& text) { ui_->Error(text); }

// --- Progress -------------------------------------------------------------------

void TForm1::StartProgress(const QString& caption, int total) {
  progress_done_ = 0;
  progress_label_->setText(caption);
  progress_->setRange(0, total > 0 ? total : 0);
  progress_->setValue(0);
  progress_label_->show();
  progress_->show();
}

void TForm1::StepProgress(const QString& label) {
  ++progress_done_;
  if (progress_->maximum() > 0) progress_->setValue(std::min(progress_done_, progress_->maximum()));
  progress_label_->setText(label);
}

void TForm1::EndProgress() {
  progress_->hide();
  progress_label_->clear();
  stop_->hide();
}

void TForm1::OnProgressBegin(const std::string& caption, int total) {
  if (!running_) return;
  progress_label_->setText(QString::fromStdString(caption));
  progress_->setRange(0, total > 0 ? total : 0);
  progress_->show();
}

void TForm1::OnProgressStep(int done) {
  if (!running_) return;
  if (progress_->maximum() > 0) progress_->setValue(std::min(done, progress_->maximum()));
}

void TForm1::OnProgressEnd() {}

}  // namespace kroki::plugin
