// UndoRecord: the project as it was before each of the last commands that
// changed it, so that a wrong division (or any such command) can be taken
// back, in the window and on the command line alike.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "db/database.h"

namespace kroki::app {

// One step: the project (its drawing's file and its database) as it was
// before a command, or, on the redo side, before that command was undone.
struct UndoStep {
  std::string caption;   // the command ("Ada Böl", "kroki divide")
  std::string time;      // when it was kept, "18.12.2026 01:45:12"
  std::string database;  // the project database it belongs to
  std::filesystem::path folder;
  std::string drawing_stamp;  // size and hash of the kept drawing's content when kept
};

// The record lives in the folder "<drawing>.geri" beside the project
// drawing: "geri/" holds the steps that can be undone, "ileri/" those that
// can be redone, each a numbered folder with a copy of the drawing's file,
// a copy of the database (same password) and a line of what it was. The
// caller holds the project exclusively (db::ProjectLock) for every call
// that changes the record or the project.
class UndoRecord {
 public:
  // At least this many commands can be undone; older steps are dropped.
  static constexpr int kLevels = 10;

  explicit UndoRecord(const std::string& drawing);

  // The folder of the record of a drawing.
  static std::filesystem::path FolderOf(const std::string& drawing);

  // Keeps the project as it is now, before a command named caption: the
  // drawing's file as it is on disk (a second name of the file: saves
  // replace the file, so it keeps its content), and the database through
  // database. Forgets what could be redone. password: the database's.
  // Throws, changing nothing, when the step cannot be written.
  void Record(const std::string& caption, db::Database& database, const std::string& password);
  // Forgets the step Record kept last: its command failed and changed
  // nothing.
  void DropLast();

  // The step Undo (Redo) would go back to; nothing when there is none.
  std::optional<UndoStep> NextUndo() const;
  std::optional<UndoStep> NextRedo() const;

  // Puts the project back as it was before the last command kept: the
  // database through database (an open connection to the project
  // database, so that its other connections see the change), then the
  // drawing's file. The present state becomes a step of the other side.
  // When the drawing cannot be written, the database goes back to the
  // present too and the error is thrown. Nothing when there is no step.
  std::optional<UndoStep> Undo(db::Database& database, const std::string& password);
  std::optional<UndoStep> Redo(db::Database& database, const std::string& password);

 private:
  std::filesystem::path Side(bool undo) const;
  std::vector<std::filesystem::path> Steps(bool undo) const;
  std::filesystem::path Keep(bool undo, const std::string& caption, db::Database& database,
                             const std::string& password) const;
  std::optional<UndoStep> GoBack(bool undo, db::Database& database, const std::string& password);
  void Prune(bool undo) const;

  std::string drawing_;
  std::filesystem::path folder_;
};

}  // namespace kroki::app
