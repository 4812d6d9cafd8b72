// Which project database the tool window opens (the hidden edit
// editDbName).
#pragma once

#include <string>

namespace kroki::host {
class HostApp;
}

namespace kroki::plugin {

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

// A path of the profile (template, output folder) as the window uses it: a
// relative one lies beside the project database; the text is kept as it
// is otherwise, a trailing separator included.
std::string BesideDatabase(const std::string& text, const std::string& database);

}  // namespace kroki::plugin
