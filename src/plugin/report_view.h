// The windows of "Raporlar" that show a report instead of writing it: the
// preview of a filled report, and the template editor ("Raporu Düzenle")
// with the template's text beside a preview that follows the edits.
#pragma once

#include <functional>
#include <string>

#include <QDialog>
#include <QString>

#include "reports/document.h"
#include "reports/layout.h"

class QLabel;
class QPlainTextEdit;
class QPrinter;
class QPrintPreviewWidget;
class QTimer;

namespace kroki::plugin {

// Paints the laid-out document on printer, page by page, with the painter
// of the PDF files, so that the preview shows the pages the files hold.
void PrintDocument(QPrinter& printer, const reports::PagedDocument& document);

// A print preview dialog of the document, titled title, child of parent.
QDialog* MakeReportPreview(QWidget* parent, const QString& title, reports::PagedDocument document);

// The template file's text in an editor beside a preview of the report it
// gives. The preview is filled again a moment after the last edit; a
// template that cannot be filled leaves the last preview and names the
// error in the status line. "Kaydet" writes the text back to the file.
class TemplateEditor final : public QDialog {
  Q_OBJECT

 public:
  // The report filled from a template's text (throws on a wrong one).
  using Builder = std::function<reports::Document(const std::string& text)>;

  // Reads the template file; throws host::FileError when it cannot.
  TemplateEditor(QWidget* parent, const QString& title, std::string path, Builder build);
  ~TemplateEditor() override;

  QPlainTextEdit& Editor() { return *editor_; }
  // Fills the preview from the text now (what the timer does).
  void RefreshPreview();
  // Pages of the preview shown now.
  int PreviewPages() const;
  QString Status() const;
  // "Kaydet": writes the text to the template file in one save; on failure
  // the file stays as it was and the status line says why. True when saved.
  bool Save();

 private:
  std::string path_;
  Builder build_;
  reports::PagedDocument document_;
  QPlainTextEdit* editor_ = nullptr;
  QPrintPreviewWidget* preview_ = nullptr;
  QLabel* status_ = nullptr;
  QTimer* refresh_ = nullptr;
};

}  // namespace kroki::plugin
