#include "plugin/dialog_sink.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace kroki::plugin {
namespace {

// The caption of the boxes: the program's name, as a surveyor knows it.
const QString kBoxCaption = QStringLiteral("Kroki");

class QtDialogs final : public DialogSink {
 public:
  void Information(QWidget* parent, const QString& text) override {
    QMessageBox::information(parent, kBoxCaption, text, QMessageBox::Ok);
  }
  void Error(QWidget* parent, const QString& text) override {
    QMessageBox::critical(parent, kBoxCaption, text, QMessageBox::Ok);
  }
  bool Confirm(QWidget* parent, const QString& text) override {
    return QMessageBox::question(parent, kBoxCaption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
  }
  std::optional<QString> OpenFile(QWidget* parent, const QString& caption, const QString& filter) override {
    const QString path = QFileDialog::getOpenFileName(parent, caption, QString(), filter);
    if (path.isEmpty()) return std::nullopt;
    return path;
  }
  std::optional<QString> SaveFile(QWidget* parent, const QString& caption, const QString& filter) override {
    const QString path = QFileDialog::getSaveFileName(parent, caption, QString(), filter);
    if (path.isEmpty()) return std::nullopt;
    return path;
  }
  std::optional<QString> ChooseFolder(QWidget* parent, const QString& caption) override {
    const QString path = QFileDialog::getExistingDirectory(parent, caption);
    if (path.isEmpty()) return std::nullopt;
    return path;
  }
};

}  // namespace

void DialogSink::ShowWindow(QWidget* /*parent*/, QDialog* dialog) {
  dialog->exec();
  delete dialog;
}

DialogSink& StandardDialogs() {
  static QtDialogs dialogs;
  return dialogs;
}

}  // namespace kroki::plugin
