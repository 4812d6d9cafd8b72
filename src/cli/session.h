// What the commands that open a project database share: their options,
// the password hint, and the session of a drawing and a database.
#pragma once

#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/settings.h"
#include "app/undo_record.h"
#include "app/workspace.h"
#include "cadhost/cad_host.h"
#include "cli/cli_ui_port.h"
#include "db/project.h"
#include "db/project_lock.h"
#include "gis/gis_error.h"
#include "gis/national_grid.h"

namespace kroki::cli {

// Options shared by the commands that open a project database.
struct DbOptions {
  std::string database;
  std::string password_file;
  std::int64_t profile = 0;
  CLI::Option* profile_option = nullptr;
  bool yes = false;
  bool no = false;

  app::Secret Password() const {
    if (!password_file.empty()) return app::ReadPasswordFile(password_file);
    return app::DatabasePassword();
  }
  std::optional<std::int64_t> Profile() const {
    if (profile_option && profile_option->count() > 0) return profile;
    return std::nullopt;
  }
};

inline void AddDatabaseOptions(CLI::App* command, DbOptions& options, bool with_profile) {
  command->add_option("DB", options.database, "Project database file")->required();
  command->add_option("--password-file", options.password_file,
                      "File whose first line is the database password (default: KROKI_DB_PASSWORD or the "
                      "db_password line of the configuration file)");
  if (with_profile) {
    options.profile_option =
        command->add_option("--profile", options.profile, "Settings profile ID (default: the first)");
  }
}

// The same for a command whose positional argument is a drawing: the
// database as --db DB, then --password-file and --profile.
inline void AddDbFlagOptions(CLI::App* command, DbOptions& options, const std::string& help = "Project database file") {
  command->add_option("--db", options.database, help)->required();
  command->add_option("--password-file", options.password_file,
                      "File whose first line is the database password (default: KROKI_DB_PASSWORD or the "
                      "db_password line of the configuration file)");
  options.profile_option =
      command->add_option("--profile", options.profile, "Settings profile ID (default: the first)");
}

// A path of the profile (the template, the output folder) as the program
// finds it: a relative one lies beside the project database. The text is
// kept as it is otherwise, a trailing separator included.
inline std::string BesideDatabase(const std::string& text, const std::string& database) {
  if (text.empty() || std::filesystem::path(text).is_absolute()) return text;
  const std::filesystem::path folder = std::filesystem::path(database).parent_path();
  return folder.empty() ? text : (folder / text).string();
}

// The zone of the national grid for a drawing: the one given (--crs), else
// the one its .prj file names. Says on stdout where a zone came from, and
// when a .prj names none. Throws CLI::ValidationError for a bad --crs.
inline std::optional<int> ZoneOfDrawing(const std::string& crs, const std::string& drawing) {
  if (!crs.empty()) {
    try {
      return gis::ParseNationalGridCrs(crs);
    } catch (const gis::GisError& e) {
      throw CLI::ValidationError("--crs", e.what());
    }
  }
  const std::string prj = gis::PrjBeside(drawing);
  if (prj.empty()) return std::nullopt;
  std::ifstream file(prj, std::ios::binary);
  const std::string wkt((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::optional<int> epsg = gis::NationalGridEpsgOfPrj(wkt);
  if (epsg) {
    std::cout << "Zone EPSG:" << *epsg << " of the national grid, from " << prj << "\n";
  } else {
    std::cout << prj << " names no zone of the national grid (EPSG:5253 to EPSG:5259); give it with --crs\n";
  }
  return epsg;
}

inline void AddAnswerOptions(CLI::App* command, DbOptions& options) {
  auto* yes = command->add_flag("--yes", options.yes, "Answer Yes to confirmations");
  auto* no = command->add_flag("--no", options.no, "Answer No to confirmations (the default)");
  yes->excludes(no);
}

// True when path is a file that does not begin as a plain SQLite database
// does. An encrypted project database is such a file: without its password
// it cannot be read at all.
inline bool MayBeEncrypted(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::ifstream file(path, std::ios::binary);
  char header[16] = {};
  file.read(header, sizeof header);
  // An empty or short file is an empty database to SQLite, never an
  // encrypted one.
  return file.gcount() == sizeof header && std::memcmp(header, "SQLite format 3", sizeof header) != 0;
}

// Runs open; when it fails and no password was given for a file that may be
// encrypted, adds how to give one. Other failures (a full disk, a missing
// table, a lock) have nothing to do with a password and pass unchanged.
template <typename Open>
auto WithPasswordHint(const DbOptions& options, const app::Secret& password, Open&& open) {
  try {
    return open();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    if (!password.Empty() || !MayBeEncrypted(options.database)) throw;
    throw std::runtime_error(std::string(e.what()) + "; if it is encrypted, give its password (" +
                             app::kPasswordVariable + ", " + app::kPasswordKey +
                             " in the configuration file, or --password-file)");
  }
}

// Shows what the reader left out of the active drawing as error lines;
// returns how many there were.
inline int ReportReadProblems(cadhost::CadHost& host, app::UiPort& ui) {
  const std::vector<std::string>& problems = host.Active().ReadProblems();
  for (const std::string& problem : problems) ui.Error(problem);
  return static_cast<int>(problems.size());
}

// Refuses a save of the drawing over its file that would lose what the
// reader left out of it (objects or layers it could not read are not in the
// document, so the saved file would lack them), unless the user said to
// drop them with --drop-unreadable. Called before the command changes
// anything, so a refusal leaves drawing and database as they were.
inline void RefuseToDropUnreadable(cadhost::CadHost& host, const std::string& drawing, bool drop_unreadable) {
  const std::size_t left_out = host.Active().ReadProblems().size();
  if (left_out == 0 || drop_unreadable) return;
  throw std::runtime_error(drawing + ": the reader left out " + std::to_string(left_out) +
                           (left_out == 1 ? " object" : " objects") +
                           " of the drawing (listed above), which saving it would drop from the file; nothing was "
                           "changed (give --drop-unreadable to save the drawing without them)");
}

// The option of the commands that save the drawing in place.
inline void AddDropUnreadableOption(CLI::App* command, bool& drop_unreadable) {
  command->add_flag("--drop-unreadable", drop_unreadable,
                    "Save the drawing even though the reader had to leave objects of it out (they are lost; "
                    "without this the command refuses and changes nothing)");
}

// Tells the user, on standard error, about an opening of the project
// database that went on (a compaction skipped while another process has it).
inline void PrintOpenNotice(const std::string& message) { std::cerr << message << '\n'; }

// Opens the project database for a command that changes it.
inline std::unique_ptr<db::Database> OpenProjectForWriting(const DbOptions& options) {
  const app::Secret password = options.Password();
  return WithPasswordHint(options, password,
                          [&] { return db::OpenProject(options.database, password.Reveal(), PrintOpenNotice); });
}

// Opens the project database for a command that only reads it: never
// written, so a read-only file or folder does.
inline std::unique_ptr<db::Database> OpenProjectForReading(const DbOptions& options) {
  const app::Secret password = options.Password();
  return WithPasswordHint(options, password,
                          [&] { return db::OpenProjectReadOnly(options.database, password.Reveal()); });
}

// Holds the project of database for a command: exclusively for one that
// writes (activity says what it does, for others that wait), shared for
// one that only reads (activity empty). The line saying what it waits for
// goes to standard error.
inline db::ProjectLock LockProject(const std::string& database, const std::string& activity) {
  const auto notice = [](const std::string& line) { std::cerr << line << std::endl; };
  return activity.empty() ? db::ProjectLock::Shared(database, notice)
                          : db::ProjectLock::Exclusive(database, activity, notice);
}

// Keeps the project as it was before a command that changes it in the
// drawing's undo record (kroki undo); forgets that step again when the
// command fails, which then changed nothing.
class KeptForUndo {
 public:
  KeptForUndo(const std::string& drawing, const std::string& activity, db::Database& database,
              const app::Secret& password)
      : record_(drawing), exceptions_(std::uncaught_exceptions()) {
    record_.Record("kroki: " + activity, database, password.Reveal());
  }
  ~KeptForUndo() {
    if (std::uncaught_exceptions() <= exceptions_) return;
    try {
      record_.DropLast();
    } catch (...) {  // a step that stays can only be undone to no effect
    }
  }
  KeptForUndo(const KeptForUndo&) = delete;
  KeptForUndo& operator=(const KeptForUndo&) = delete;

 private:
  app::UndoRecord record_;
  int exceptions_;
};

// Opens the drawing and the session as the tool window does.
struct Session {
  // Taken before the drawing is read and released after the commit and
  // the save: declared first, so it is destroyed last.
  db::ProjectLock lock;
  cadhost::CadHost host;
  CliUiPort ui{std::cout, std::cerr};
  std::unique_ptr<app::Workspace> workspace;
  std::optional<KeptForUndo> undo;  // for a command that writes
  int read_problems = 0;            // objects of the drawing file left out

  // refuse_unreadable: the command will save the drawing over its file
  // and must not drop what the reader left out (RefuseToDropUnreadable).
  // activity: what a command that writes does to the project ("checked");
  // one that opens the database read-only holds the project shared.
  Session(const DbOptions& options, const std::string& drawing,
          app::DatabaseAccess access = app::DatabaseAccess::kReadWrite, bool refuse_unreadable = false,
          const std::string& activity = "changed")
      : lock(LockProject(options.database, access == app::DatabaseAccess::kReadOnly ? "" : activity)) {
    host.OpenDrawing(drawing);
    read_problems = ReportReadProblems(host, ui);
    if (refuse_unreadable) RefuseToDropUnreadable(host, drawing, false);
    ui.SetConfirmAnswer(options.yes);
    const app::Secret password = options.Password();
    workspace = std::make_unique<app::Workspace>(host, ui, options.database, password, access);
    workspace->RequestProfile(options.Profile());
    WithPasswordHint(options, password, [&] { workspace->OpenOrThrow(); });
    if (access != app::DatabaseAccess::kReadOnly) undo.emplace(drawing, activity, workspace->Database(), password);
  }
};

}  // namespace kroki::cli
