/*
 * Shows reports as pages and edits the template they are filled from. Both windows end in
 * PrintDocument: the preview widgets ask for a repaint, and the handler paints a finished
 * PagedDocument, so no report is built while painting. In the editor a change of text restarts a
 * timer, whose end builds and lays out the report, stores it in document_ and has the preview
 * repaint from there. A failed build leaves document_ alone and goes to the status line, which
 * Save shares for its own outcome.
 */
#include "plugin/report_view.h"

#include <exception>
#include <fstream>
#include <sstream>
#include <utility>

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSizeF>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include "host/atomic_file.h"
#include "host/errors.h"
#include "plugin/ui_text.h"
#include "reports/pdf/pdf_writer.h"

namespace kroki::plugin {
namespace {

// The wait after the last key before the preview is filled again.
constexpr int kRefreshDelayMs = 400;

// Binary mode hands the bytes over untranslated. An empty file gives an empty string. The
// exception leaves through the TemplateEditor constructor, so no editor exists for a file that
// cannot be read.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw host::FileError("the report template " + path + " cannot be opened");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

void PrintDocument(QPrinter& printer, const reports::PagedDocument& document) {
  const reports::PageSetup& page = document.page;
  // The painter sizes its text in points of the device: at the PDF
  // writer's resolution the pages come out as in the files.
  printer.setResolution(reports::pdf::kPaintResolution);
  // With the full page the painter's origin is the corner of the paper, not of the printable area,
  // which together with the zero margins below keeps the page from being shifted.
  printer.setFullPage(true);
  // The orientation stays Portrait even for wide pages, because the size already holds the sides
  // as they lie: 297 x 210 mm stays 297 mm wide, where Landscape would turn it.
  printer.setPageLayout(QPageLayout(QPageSize(QSizeF(page.width_mm, page.height_mm), QPageSize::Millimeter),
                                    QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
  QPainter painter;
  if (!painter.begin(&printer)) return;
  // A printer may settle on another resolution than the one asked for. If it reports twice
  // kPaintResolution, the scale is 2 and the page keeps its size on paper.
  const double scale = static_cast<double>(printer.resolution()) / reports::pdf::kPaintResolution;
  for (std::size_t i = 0; i < document.pages.size(); ++i) {
    // begin() has already opened the first page, so three pages take two calls; a call before the
    // first would put a blank sheet in front.
    if (i > 0) printer.newPage();
    // Scaling accumulates on a painter. Without the save and restore around a page, a scale of 2
    // would become 4 on the second page.
    painter.save();
    painter.scale(scale, scale);
    reports::pdf::PaintPage(painter, document, i);
    painter.restore();
  }
  painter.end();
}

QDialog* MakeReportPreview(QWidget* parent, const QString& title, reports::PagedDocument document) {
  auto* dialog = new QPrintPreviewDialog(parent);
  dialog->setObjectName(QStringLiteral("RaporOnizleme"));
  dialog->setWindowTitle(title);
  dialog->resize(800, 900);
  // The dialog may ask for painting many times, such as for a repaint and then for the print
  // itself, so the handler owns the document and leaves it unchanged.
  QObject::connect(dialog, &QPrintPreviewDialog::paintRequested,
                   [document = std::move(document)](QPrinter* printer) { PrintDocument(*printer, document); });
  return dialog;
}

// The order matters: the text is set before textChanged is connected, so loading starts no timer,
// and RefreshPreview comes last because it uses the status line, the preview and the timer.
TemplateEditor::TemplateEditor(QWidget* parent, const QString& title, std::string path, Builder build)
    : QDialog(parent), path_(std::move(path)), build_(std::move(build)) {
  setObjectName(QStringLiteral("RaporTasarim"));
  setWindowTitle(title + U(" - ") + QString::fromStdString(path_));
  resize(1100, 800);

  editor_ = new QPlainTextEdit(this);
  editor_->setObjectName(QStringLiteral("SablonMetni"));
  editor_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
  editor_->setPlainText(QString::fromStdString(ReadText(path_)));

  preview_ = new QPrintPreviewWidget(this);
  preview_->setObjectName(QStringLiteral("SablonOnizleme"));
  connect(preview_, &QPrintPreviewWidget::paintRequested, this,
          [this](QPrinter* printer) { PrintDocument(*printer, document_); });

  auto* split = new QSplitter(this);
  split->addWidget(editor_);
  split->addWidget(preview_);
  split->setSizes({500, 600});

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("SablonDurum"));
  status_->setWordWrap(true);
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* buttons = new QDialogButtonBox(this);
  // ActionRole emits neither accepted nor rejected, so saving leaves the window open; the other
  // button closes it through rejected.
  QPushButton* save = buttons->addButton(U("Kaydet"), QDialogButtonBox::ActionRole);
  save->setObjectName(QStringLiteral("btnSablonKaydet"));
  QPushButton* close = buttons->addButton(U("Kapat"), QDialogButtonBox::RejectRole);
  close->setObjectName(QStringLiteral("btnSablonKapat"));
  connect(save, &QPushButton::clicked, this, [this] { Save(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(split, 1);
  auto* foot = new QHBoxLayout;
  foot->addWidget(status_, 1);
  foot->addWidget(buttons);
  layout->addLayout(foot);

  refresh_ = new QTimer(this);
  refresh_->setSingleShot(true);
  refresh_->setInterval(kRefreshDelayMs);
  connect(refresh_, &QTimer::timeout, this, &TemplateEditor::RefreshPreview);
  // Starting a running timer begins its wait anew: keys at 0, 300 and 600 ms give a single
  // refresh, at 1000 ms.
  connect(editor_, &QPlainTextEdit::textChanged, refresh_, qOverload<>(&QTimer::start));
  RefreshPreview();
}

TemplateEditor::~TemplateEditor() = default;

void TemplateEditor::RefreshPreview() {
  // A direct call makes a pending refresh needless, so the wait is cancelled.
  refresh_->stop();
  try {
    // The assignment is reached when both the build and the layout have succeeded; an exception
    // from either leaves the former pages whole.
    document_ = reports::Paginate(build_(editor_->toPlainText().toStdString()));
    status_->setStyleSheet(QString());
    status_->setText(U("Önizleme güncel: %1 sayfa").arg(document_.pages.size()));
  } catch (const std::exception& e) {
    // The last preview that could be made stays.
    status_->setStyleSheet(QStringLiteral("color: red"));
    status_->setText(U("Şablon hatası: ") + QString::fromStdString(e.what()));
  }
  // Runs after a failure too, and then repaints the kept pages. The widget answers with
  // paintRequested, whose handler reads document_, so document_ must be settled by now.
  preview_->updatePreview();
}

int TemplateEditor::PreviewPages() const { return preview_->pageCount(); }

QString TemplateEditor::Status() const { return status_->text(); }

bool TemplateEditor::Save() {
  try {
    // The text is written as it stands in the editor, without being built first; a template that
    // cannot be filled can still be saved.
    host::WriteFileAtomically(path_, editor_->toPlainText().toStdString());
  } catch (const std::exception& e) {
    status_->setStyleSheet(QStringLiteral("color: red"));
    status_->setText(U("Kaydedilemedi: ") + QString::fromStdString(e.what()));
    return false;
  }
  status_->setStyleSheet(QString());
  status_->setText(U("Kaydedildi: ") + QString::fromStdString(path_));
  return true;
}

}  // namespace kroki::plugin
