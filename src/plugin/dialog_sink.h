// DialogSink: where the tool window's modal boxes and file dialogs go. The
// window asks it instead of Qt directly, so that a test (or a scripted
// session) answers them without a modal loop.
#pragma once

#include <optional>

#include <QString>

class QDialog;
class QWidget;

namespace kroki::plugin {

class DialogSink {
 public:
  virtual ~DialogSink() = default;
  // An information box with one OK button.
  virtual void Information(QWidget* parent, const QString& text) = 0;
  // An error box: error icon, one OK button.
  virtual void Error(QWidget* parent, const QString& text) = 0;
  // Yes and No; true for Yes.
  virtual bool Confirm(QWidget* parent, const QString& text) = 0;
  // File and folder dialogs; nothing when cancelled.
  virtual std::optional<QString> OpenFile(QWidget* parent, const QString& caption, const QString& filter) = 0;
  // suggested: the file name offered in the folder the dialog opens in.
  virtual std::optional<QString> SaveFile(QWidget* parent, const QString& caption, const QString& filter,
                                          const QString& suggested = QString()) = 0;
  virtual std::optional<QString> ChooseFolder(QWidget* parent, const QString& caption) = 0;
  // A window of its own that a command opens (the report preview, the
  // template editor), made as a child of parent; the sink takes it over.
  // By default it runs modally until closed and is then deleted; a test
  // shows it without a modal loop and keeps it to look at.
  virtual void ShowWindow(QWidget* parent, QDialog* dialog);
  // Where the file dialogs open when they have not been used before: the
  // project's folder.
  virtual void SetStartFolder(const QString& /*folder*/) {}
};

// The folder each file dialog opens in: the one last chosen in a dialog of
// the same caption (the report folder stays the report folder), else the
// start folder. Kept in the application's settings.
class DialogFolders {
 public:
  void SetStartFolder(const QString& folder) { start_ = folder; }
  QString Start(const QString& caption) const;
  // Remembers the folder of path (path itself for a folder dialog).
  void Remember(const QString& caption, const QString& path, bool is_folder);

 private:
  QString start_;
};

// Qt's message boxes and file dialogs (one instance for the library).
DialogSink& StandardDialogs();

}  // namespace kroki::plugin
