// The session of the commands that change the project drawing and save
// it: the error boxes of the operation are counted, the database work is
// held until the drawing is saved.
#pragma once

#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/ui_port.h"
#include "app/workspace.h"
#include "cadhost/cad_host.h"
#include "cli/cli_ui_port.h"
#include "cli/session.h"
#include "db/database.h"
#include "db/project_lock.h"

namespace kroki::cli {

// Saves the drawing, then commits the transaction that holds the
// operation's database work: the database keeps the work only when the
// drawing does. A save that fails throws and leaves the transaction to
// roll back, so both keep what they held before.
inline void SaveDrawingThenCommit(cadhost::CadHost& host, const std::string& drawing, db::Transaction& until_saved,
                                  const std::string& database) {
  host.SaveDrawingAs(drawing);
  try {
    until_saved.Commit();
  } catch (const std::exception& e) {
    throw std::runtime_error(drawing + " was saved, but the project database " + database +
                             " could not keep the changes that go with it; run the command again (" + e.what() + ")");
  }
}

// Counts the error boxes shown, passing everything on.
class CountingUi final : public app::UiPort {
 public:
  explicit CountingUi(app::UiPort& inner) : inner_(inner) {}
  void Log(const std::string& line) override { inner_.Log(line); }
  void Information(const std::string& text) override { inner_.Information(text); }
  void Error(const std::string& text) override {
    ++errors_;
    inner_.Error(text);
  }
  bool Confirm(const std::string& text) override { return inner_.Confirm(text); }
  std::optional<std::string> OpenFile(const std::string& c, const std::string& f) override {
    return inner_.OpenFile(c, f);
  }
  std::optional<std::string> SaveFile(const std::string& c, const std::string& f, const std::string& s = "") override {
    return inner_.SaveFile(c, f, s);
  }
  std::optional<std::string> ChooseFolder(const std::string& c) override { return inner_.ChooseFolder(c); }
  void SetBusy(bool busy) override { inner_.SetBusy(busy); }
  void ProcessEvents() override { inner_.ProcessEvents(); }
  bool StopRequested() override { return inner_.StopRequested(); }
  int Errors() const { return errors_; }

 private:
  app::UiPort& inner_;
  int errors_ = 0;
};

// Session, with the error boxes counted: the sheet operations report
// their errors in boxes and go on, so the program saves what they did
// (database and drawing agree) and then fails.
//
// The operation runs inside the transaction until_saved, which the session
// opens on the project database before it: the operation's own
// transactions nest in it, and nothing of its database work is kept until
// SaveAndReport has saved the drawing.
struct CountedSession {
  // Held from before the drawing is read until after the commit.
  db::ProjectLock lock;
  cadhost::CadHost host;
  CliUiPort cli_ui{std::cout, std::cerr};
  CountingUi ui{cli_ui};
  std::unique_ptr<app::Workspace> workspace;
  std::optional<KeptForUndo> undo;
  std::optional<db::Transaction> until_saved;
  std::string database;

  // The drawing is always saved: what its reader left out is refused
  // unless drop_unreadable. Its lines are not the operation's errors.
  CountedSession(const DbOptions& options, const std::string& drawing, bool drop_unreadable,
                 const std::string& activity)
      : lock(LockProject(options.database, activity)), database(options.database) {
    host.OpenDrawing(drawing);
    ReportReadProblems(host, cli_ui);
    RefuseToDropUnreadable(host, drawing, drop_unreadable);
    cli_ui.SetConfirmAnswer(options.yes);
    const app::Secret password = options.Password();
    workspace = std::make_unique<app::Workspace>(host, ui, options.database, password);
    workspace->RequestProfile(options.Profile());
    WithPasswordHint(options, password, [&] { workspace->OpenOrThrow(); });
    undo.emplace(drawing, activity, workspace->Database(), password);
    until_saved.emplace(workspace->Database());
  }

  void SaveAndReport(const std::string& drawing, const char* operation) {
    SaveDrawingThenCommit(host, drawing, *until_saved, database);
    std::cout << "Saved " << drawing << "\n";
    if (ui.Errors() > 0) {
      throw std::runtime_error(std::string(operation) + " reported " + std::to_string(ui.Errors()) +
                               " error(s); the drawing was saved with what was done");
    }
  }
};

}  // namespace kroki::cli
