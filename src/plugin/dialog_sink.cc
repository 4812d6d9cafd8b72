/*
 * Answers the tool window's questions with Qt's modal boxes and file dialogs, and keeps one folder
 * per dialog caption in QSettings. A file dialog takes its opening folder from folders_, runs, and
 * on a choice writes the new folder back under the same caption; a cancelled dialog returns
 * nothing and leaves the stored folder alone. The start folder is held in memory and serves
 * captions that have no stored folder or whose folder is gone.
 */
#include "plugin/dialog_sink.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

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
    // No is the default button, so a bare Enter declines.
    return QMessageBox::question(parent, kBoxCaption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
  }
  std::optional<QString> OpenFile(QWidget* parent, const QString& caption, const QString& filter) override {
    const QString path = QFileDialog::getOpenFileName(parent, caption, folders_.Start(caption), filter);
    if (path.isEmpty()) return std::nullopt;
    folders_.Remember(caption, path, false);
    return path;
  }
  std::optional<QString> SaveFile(QWidget* parent, const QString& caption, const QString& filter,
                                  const QString& suggested = QString()) override {
    QString start = folders_.Start(caption);
    // Folder "/data/out" and suggestion "a.pdf" open the dialog at "/data/out/a.pdf". With no
    // folder known the bare name is passed, since a leading "/" would point at the root.
    if (!suggested.isEmpty()) start = start.isEmpty() ? suggested : start + "/" + suggested;
    const QString path = QFileDialog::getSaveFileName(parent, caption, start, filter);
    if (path.isEmpty()) return std::nullopt;
    folders_.Remember(caption, path, false);
    return path;
  }
  std::optional<QString> ChooseFolder(QWidget* parent, const QString& caption) override {
    const QString path = QFileDialog::getExistingDirectory(parent, caption, folders_.Start(caption));
    if (path.isEmpty()) return std::nullopt;
    folders_.Remember(caption, path, true);
    return path;
  }
  void SetStartFolder(const QString& folder) override { folders_.SetStartFolder(folder); }

 private:
  DialogFolders folders_;
};

// Hex keeps the caption one plain key, because QSettings reads a "/" as a group separator: "Aç"
// becomes "dialogs/41c3a7". Rewording a caption loses its remembered folder.
QString SettingsKey(const QString& caption) { return "dialogs/" + QString(caption.toUtf8().toHex()); }

}  // namespace

QString DialogFolders::Start(const QString& caption) const {
  const QString remembered = QSettings().value(SettingsKey(caption)).toString();
  if (!remembered.isEmpty() && QFileInfo(remembered).isDir()) return remembered;
  return start_;
}

void DialogFolders::Remember(const QString& caption, const QString& path, bool is_folder) {
  // Choosing "/a/b/c.pdf" stores "/a/b". A chosen folder is stored itself, as absolutePath would
  // give its parent.
  QSettings().setValue(SettingsKey(caption),
                       is_folder ? QFileInfo(path).absoluteFilePath() : QFileInfo(path).absolutePath());
}

void DialogSink::ShowWindow(QWidget* /*parent*/, QDialog* dialog) {
  // The dialog must come from new and must not have WA_DeleteOnClose set, or it would be deleted
  // twice.
  dialog->exec();
  delete dialog;
}

DialogSink& StandardDialogs() {
  static QtDialogs dialogs;
  return dialogs;
}

}  // namespace kroki::plugin
