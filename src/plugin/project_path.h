// Which project database the tool window opens (the hidden edit
// editDbName).
#pragma once

#include <optional>
#include <string>

namespace kroki::host {
class HostApp;
}

class QWidget;

namespace kroki::plugin {

class DialogSink;

// The environment variable by which a host names the project database.
inline constexpr const char* kProjectDatabaseVariable = "KROKI_PROJECT_DB";
// The extension of project database files.
inline constexpr const char* kProjectDatabaseExtension = ".kdb";

// The project database of the active drawing: the file named by
// KROKI_PROJECT_DB when set; else the one project database (".kdb") in the
// active drawing's folder; else the configured default
// (app::DefaultDatabasePath). With several project databases in the
// folder none is guessed: the default applies, and a failed opening names
// the file it tried.
std::string ProjectDatabasePath(host::HostApp& host);

// The project database the surveyor named or set up: KROKI_PROJECT_DB,
// the one ".kdb" beside the active drawing, or "db_path" of the
// configuration file; nothing when there is none of these (the default
// path is not one the surveyor chose).
std::optional<std::string> FindProjectDatabase(host::HostApp& host);

// The active drawing has no project database: asks whether to make one
// beside it ("proje.kdb", with the roles of its layers guessed as
// "kroki init" guesses them, the recommended profile, the default template
// and the sketch folder) and makes it. The new database's path; nothing
// when the surveyor declined, when the drawing has no file yet, or when
// making it failed (each said in a box).
std::optional<std::string> OfferNewProject(host::HostApp& host, DialogSink& dialogs, QWidget* parent);

// A path of the profile (template, output folder) as the window uses it: a
// relative one lies beside the project database; the text is kept as it
// is otherwise, a trailing separator included.
std::string BesideDatabase(const std::string& text, const std::string& database);

}  // namespace kroki::plugin
