/*
 * Registers the command-line commands that create and maintain a project database, read and edit
 * its settings profile and layer roles, and list or update what a drawing's layers and blocks
 * give. AddDbCommands builds the command tree; each callback holds its own option storage and
 * calls one Run function, which opens the database or a Session, picks the profile where it needs
 * one, does the work through the db or app layer and prints the result. Bad arguments are thrown
 * as CLI::ValidationError, other failures pass through to the caller. CreateSampleProjectDatabase
 * stands apart from the commands and fills a new database for a generated sample drawing.
 */
#include "cli/db_commands.h"

#include <charconv>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/workspace.h"
#include "cadhost/cad_host.h"
#include "cli/cli_ui_port.h"
#include "cli/session.h"
#include "db/compact.h"
#include "db/profile.h"
#include "db/project.h"
#include "db/recommended_profile.h"
#include "db/roles.h"
#include "db/schema.h"

namespace kroki::cli {
namespace {

// Text is returned as it is; a double gets the shortest digits that read back to the same value,
// so 2.5 prints as "2.5" whatever the locale. A value that is none of the three types, such as
// null, gives an empty string.
std::string FormatValue(const db::Value& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&value)) {
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *d);
    return error == std::errc() ? std::string(buffer, end) : std::string("?");
  }
  return "";
}

// A profile column's value as printed; binary columns by their size.
std::string FormatColumn(const db::Profile& profile, const std::string& column) {
  // The size is that of the formatted text, so a binary column without content prints as empty and
  // not as "<0 bytes>".
  const std::string text = FormatValue(profile.Get(column));
  if (profile.IsBinary(column) && !text.empty()) return "<" + std::to_string(text.size()) + " bytes>";
  return text;
}

// --- db ------------------------------------------------------------------------

void RunDbNew(const DbOptions& options) {
  db::CreateProjectDatabase(options.database, options.Password().Reveal());
  std::cout << "Created " << options.database << "\n";
}

void RunDbUpgrade(const DbOptions& options) {
  // Opening for writing is all this command does to the database; the version printed is read back
  // from the opened database.
  std::unique_ptr<db::Database> database = OpenProjectForWriting(options);
  std::cout << "Upgraded " << options.database << " (layout version " << db::SchemaVersion(*database) << ")\n";
}

void RunDbCompact(const DbOptions& options) {
  const app::Secret password = options.Password();
  // Compact takes the path and the password and not an open connection, so nothing is opened here
  // first. The password is read once, so that the hint is about the one that was tried.
  WithPasswordHint(options, password, [&] { db::Compact(options.database, password.Reveal()); });
  std::cout << "Compacted " << options.database << "\n";
}

// --- settings ------------------------------------------------------------------

void RunSettingsGet(const DbOptions& options, const std::string& column) {
  std::unique_ptr<db::Database> database = OpenProjectForReading(options);
  const std::int64_t id = db::ChooseProfile(*database, options.Profile());
  const db::Profile profile = db::Profile::Load(*database, id);
  if (!column.empty()) {
    // FindColumn turns the typed name into the profile's own column name, which the lookups in
    // FormatColumn then use.
    const std::optional<std::string> name = profile.FindColumn(column);
    if (!name) throw CLI::ValidationError("COLUMN", "the settings table FIRMA has no column \"" + column + "\"");
    std::cout << FormatColumn(profile, *name) << "\n";
    return;
  }
  // Without a column the whole profile is printed, one name=value line each; a single column above
  // prints its bare value, which suits scripts.
  for (const std::string& name : profile.Columns()) std::cout << name << "=" << FormatColumn(profile, name) << "\n";
}

void RunSettingsSet(const DbOptions& options, const std::vector<std::string>& assignments) {
  std::unique_ptr<db::Database> database = OpenProjectForWriting(options);
  const std::int64_t id = db::ChooseProfile(*database, options.Profile());
  db::Profile profile = db::Profile::Load(*database, id);
  // The assignments change only the profile in memory, and SaveProfile comes after the loop: if
  // the third of three is wrong, the first two are not saved either. A column given twice keeps
  // its last value.
  for (const std::string& assignment : assignments) {
    // The first equals sign splits the text, so "A=b=c" sets A to "b=c" and "A=" sets it from an
    // empty text; "=b" has no column name and is refused.
    const std::size_t equals = assignment.find('=');
    if (equals == std::string::npos || equals == 0) {
      throw CLI::ValidationError("COLUMN=VALUE", "\"" + assignment + "\" is not of the form COLUMN=VALUE");
    }
    const std::string column = assignment.substr(0, equals);
    if (!profile.Has(column)) {
      throw CLI::ValidationError("COLUMN=VALUE", "the settings table FIRMA has no column \"" + column + "\"");
    }
    try {
      // A value the column cannot take is the user's mistake, so the DbError is rethrown as a
      // usage error.
      profile.SetFromText(column, assignment.substr(equals + 1));
    } catch (const db::DbError& e) {
      throw CLI::ValidationError("COLUMN=VALUE", e.what());
    }
  }
  db::SaveProfile(*database, profile);
  std::cout << "Saved " << assignments.size() << (assignments.size() == 1 ? " setting" : " settings") << " of profile "
            << id << "\n";
}

// --- roles ---------------------------------------------------------------------

void RunRolesList(const DbOptions& options) {
  std::unique_ptr<db::Database> database = OpenProjectForReading(options);
  const std::int64_t id = db::ChooseProfile(*database, options.Profile());
  // Each line has three fields separated by tabs: layer, text height and the flags joined by
  // spaces. The tabs stay when a field is empty, so a row without flags still splits into three.
  for (const db::RoleRow& row : db::LoadRoleRows(*database, id)) {
    std::string flags;
    for (const std::string& flag : row.flags) flags += (flags.empty() ? "" : " ") + flag;
    std::cout << row.layer_name << "\t" << db::layerinfo::kYaziBoyu << "=" << FormatValue(row.yazi_boyu) << "\t"
              << flags << "\n";
  }
}

void RunRolesSet(const DbOptions& options, const std::string& layer, const std::vector<std::string>& settings) {
  // Every setting is parsed before the database is opened, so a mistyped flag fails without
  // touching it. The height stays empty unless given, which tells EditRoleRow that none was asked
  // for.
  std::vector<std::pair<std::string, bool>> flags;
  std::optional<double> height;
  for (const std::string& setting : settings) {
    const std::size_t equals = setting.find('=');
    // Without an equals sign the position is npos, and substr then takes the whole setting as the
    // name.
    const std::string name = setting.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : setting.substr(equals + 1);
    // The height shares the argument list with the flags but takes a number, so it is picked out
    // before the flag lookup, which would refuse it. Letter case does not matter; if it is given
    // twice, the last one counts.
    if (db::AsciiLower(name) == db::AsciiLower(db::layerinfo::kYaziBoyu)) {
      try {
        height = db::ParseYaziBoyu(value);
      } catch (const db::DbError& e) {
        throw CLI::ValidationError("FLAG", e.what());
      }
      continue;
    }
    const std::optional<std::string> flag = db::FindRoleFlag(name);
    if (!flag) {
      std::string known;
      for (const char* f : db::layerinfo::kRoleFlags) known += std::string(known.empty() ? "" : ", ") + f;
      throw CLI::ValidationError("FLAG",
                                 "\"" + name + "\" is not a layer role flag (one of " + known + ", or YaziBoyu=H)");
    }
    // A bare flag means on: "F" and "F=1" set it, "F=0" clears it. "F=" is refused, since an
    // equals sign must be followed by 0 or 1.
    if (equals != std::string::npos && value != "0" && value != "1") {
      throw CLI::ValidationError("FLAG", *flag + " takes 0 or 1, not \"" + value + "\"");
    }
    // Stored under the name FindRoleFlag returned, not as typed.
    flags.emplace_back(*flag, equals == std::string::npos || value == "1");
  }
  std::unique_ptr<db::Database> database = OpenProjectForWriting(options);
  const std::int64_t id = db::ChooseProfile(*database, options.Profile());
  db::EditRoleRow(*database, id, layer, flags, height);
  std::cout << "Saved the roles of " << layer << " in profile " << id << "\n";
}

void RunRolesClear(const DbOptions& options) {
  std::unique_ptr<db::Database> database = OpenProjectForWriting(options);
  const std::int64_t id = db::ChooseProfile(*database, options.Profile());
  CliUiPort ui(std::cout, std::cerr);
  ui.SetConfirmAnswer(options.yes);
  // The question is answered from the options, not from the keyboard, and without a yes nothing is
  // deleted. CliUiPort writes the question and its answer to standard error, apart from the result
  // on standard output.
  if (!ui.Confirm(app::Workspace::kDeleteAllQuestion)) {
    std::cout << "Nothing deleted\n";
    return;
  }
  const int deleted = db::DeleteRoleRows(*database, id);
  std::cout << "Deleted " << deleted << " role rows of profile " << id << "\n";
}

// --- commands on a drawing -----------------------------------------------------

void RunLayersUpdate(const DbOptions& options, const std::string& drawing) {
  // Read-write access is for the role rows; the drawing itself is only read, hence the false where
  // commands that save it ask for unreadable objects to be refused.
  Session session(options, drawing, app::DatabaseAccess::kReadWrite, false, "given its layer roles");
  const db::LayerUpdateResult result = session.workspace->UpdateLayers();
  for (const std::string& name : result.added) std::cout << "Added " << name << "\n";
  for (const std::string& name : result.removed) std::cout << "Removed " << name << "\n";
  // The block count is taken after UpdateLayers, so it shows the list as the update left it.
  std::cout << result.added.size() << " role rows added, " << result.removed.size() << " removed; "
            << session.workspace->adalistbox().Count() << " blocks\n";
}

void RunBlocks(const DbOptions& options, const std::string& drawing) {
  // Nothing is written here, so read-only access is enough; the list is read from the workspace
  // the session has opened.
  Session session(options, drawing, app::DatabaseAccess::kReadOnly);
  for (const app::BlockItem& item : session.workspace->adalistbox().Items()) std::cout << item.text << "\n";
}

}  // namespace

// Expects the report of the sample drawing that goes with the database, since its roles map says
// which layer plays which role. The database is created first and then filled in one transaction:
// a failure while filling rolls back to the state CreateProjectDatabase left.
void CreateSampleProjectDatabase(const std::string& path, const sample::SampleReport& report,
                                 const app::Secret& password) {
  db::CreateProjectDatabase(path, password.Reveal());
  db::Database database(path, password.Reveal());
  const std::int64_t profile = db::FirstProfileId(database);
  db::Transaction transaction(database);
  // The sample's layers play the recommended roles, and its profile has
  // the recommended switches: what `kroki init` gives a drawing of one's
  // own.
  for (const db::RecommendedRole& role : db::RecommendedRoles()) {
    // A recommended role that the sample has no layer for is passed over.
    const auto layer = report.roles.find(std::string(role.role));
    if (layer != report.roles.end()) db::ApplyRecommendedRole(database, profile, layer->second, role);
  }
  db::ApplyRecommendedSettings(database, profile);
  // The title block of the sample's sketches, filled as an office fills it
  // (the places and people are made up).
  const std::pair<const char*, const char*> title_block[] = {
      {"IL", "Ankara"},
      {"ILCE", "Çankaya"},
      {"MAHALLE", "Örnek Mahallesi"},
      {"KADASTRO_TKN", "Ayşe Demir"},
      {"MUHTAR", "Mehmet Kaya"},
      {"BKISI1", "Ali Şahin"},
      {"BKISI2", "Fatma Çelik"},
      {"BKISI3", "Hasan Öztürk"},
      {"KADASTRO_KONTROL", "Zeynep Arslan"},
      {"HAZIRLAYAN_MUH", "Murat Yıldız"},
      {"KONTROLMUH", "Elif Koç"},
      {"KONTROLFEN", "Emre Aydın"},
      {"TERSIMAT_YAPAN", "Selin Kurt"},
      {"TARIH", "2026-12-01"},
      {"TARIH_IMZA", "2026-12-10"},
      {"TARIH_KONTROL", "2026-12-08"},
      {"SINIRTARIH", "2026-11-20"},
  };
  for (const auto& [column, value] : title_block) {
    // A column name cannot be bound as a parameter, so it is quoted into the statement; the value
    // and the profile's ID are bound. Each column therefore needs a statement of its own.
    database.Prepare("UPDATE FIRMA SET " + db::QuoteIdentifier(column) + " = ?1 WHERE ID = ?2")
        .BindAll(value, profile)
        .Run();
  }
  db::SetCurrentProfile(database, profile);
  transaction.Commit();
}

// Call once on the program before it parses. Parsing happens after this function has returned, so
// the option values live in shared_ptrs that the callbacks capture by value; locals captured by
// reference would be gone by then.
void AddDbCommands(CLI::App& program) {
  // db new | upgrade | compact
  CLI::App* db_group = program.add_subcommand("db", "Create, upgrade or compact a project database");
  // Exactly one subcommand must follow: "db" alone is a usage error. The other groups below do the
  // same.
  db_group->require_subcommand(1);
  // The three commands take the same options and differ only in name, help and function, so a
  // table and one loop register them.
  struct DbCommand {
    const char* name;
    const char* help;
    void (*run)(const DbOptions&);
  };
  const DbCommand db_commands[] = {
      {"new", "Create a new project database with the default profile", RunDbNew},
      {"upgrade", "Bring a project database up to the current layout", RunDbUpgrade},
      {"compact", "Compact a project database in place", RunDbCompact},
  };
  for (const DbCommand& entry : db_commands) {
    auto options = std::make_shared<DbOptions>();
    CLI::App* command = db_group->add_subcommand(entry.name, entry.help);
    // False here, true for the settings and roles commands, whose functions read
    // options.Profile(); the functions in this table do not.
    AddDatabaseOptions(command, *options, false);
    // The function pointer is copied into the callback because entry refers to a local array that
    // is gone when the callback runs.
    command->callback([options, run = entry.run] { run(*options); });
  }

  // settings get | set
  CLI::App* settings = program.add_subcommand("settings", "Read or change the settings profile (FIRMA)");
  settings->require_subcommand(1);
  {
    auto options = std::make_shared<DbOptions>();
    auto column = std::make_shared<std::string>();
    CLI::App* get = settings->add_subcommand("get", "Print the profile's columns, or one column's value");
    AddDatabaseOptions(get, *options, true);
    // Not required: left out, the string stays empty and RunSettingsGet prints every column.
    get->add_option("COLUMN", *column, "Column of FIRMA");
    get->callback([options, column] { RunSettingsGet(*options, *column); });
  }
  {
    auto options = std::make_shared<DbOptions>();
    auto assignments = std::make_shared<std::vector<std::string>>();
    CLI::App* set = settings->add_subcommand("set", "Change columns of the profile and save it");
    AddDatabaseOptions(set, *options, true);
    // A vector takes any number of assignments in one call, and required() asks for at least one.
    set->add_option("COLUMN=VALUE", *assignments, "New values (an empty value clears a numeric column)")->required();
    set->callback([options, assignments] { RunSettingsSet(*options, *assignments); });
  }

  // roles list | set | clear
  CLI::App* roles = program.add_subcommand("roles", "Read or change the layer roles (LAYERINFO) of the profile");
  roles->require_subcommand(1);
  {
    auto options = std::make_shared<DbOptions>();
    CLI::App* list = roles->add_subcommand("list", "Print the role rows: layer, YaziBoyu and the flags set");
    AddDatabaseOptions(list, *options, true);
    list->callback([options] { RunRolesList(*options); });
  }
  {
    auto options = std::make_shared<DbOptions>();
    auto layer = std::make_shared<std::string>();
    auto flags = std::make_shared<std::vector<std::string>>();
    CLI::App* set = roles->add_subcommand("set", "Set role flags (FLAG, FLAG=0, FLAG=1) and YaziBoyu=H of a layer");
    AddDatabaseOptions(set, *options, true);
    // Positional arguments fill in the order they are added, so LAYER must come before FLAG, which
    // takes all the remaining words.
    set->add_option("LAYER", *layer, "Layer name")->required();
    set->add_option("FLAG", *flags, "Role flags of LAYERINFO, and YaziBoyu=H")->required();
    set->callback([options, layer, flags] { RunRolesSet(*options, *layer, *flags); });
  }
  {
    auto options = std::make_shared<DbOptions>();
    CLI::App* clear = roles->add_subcommand("clear", "Delete every role row of the profile (\"Sil\"; asks first)");
    AddDatabaseOptions(clear, *options, true);
    // Supplies the answer that RunRolesClear hands to its confirmation.
    AddAnswerOptions(clear, *options);
    clear->callback([options] { RunRolesClear(*options); });
  }

  // layers update
  CLI::App* layers = program.add_subcommand("layers", "Keep the role rows in step with a drawing's layers");
  layers->require_subcommand(1);
  {
    auto options = std::make_shared<DbOptions>();
    auto drawing = std::make_shared<std::string>();
    CLI::App* update = layers->add_subcommand(
        "update", "Add role rows for the drawing's layers, remove rows of missing layers (\"Güncelle\")");
    AddDatabaseOptions(update, *options, true);
    update->add_option("DRAWING", *drawing, "Drawing (.ncz or .dxf); it is not changed")->required();
    AddAnswerOptions(update, *options);
    update->callback([options, drawing] { RunLayersUpdate(*options, *drawing); });
  }

  // blocks
  {
    // Unlike the commands above, this one hangs directly on the program and has no group.
    auto options = std::make_shared<DbOptions>();
    auto drawing = std::make_shared<std::string>();
    CLI::App* blocks = program.add_subcommand("blocks", "Print the block list of a drawing, one block per line");
    AddDatabaseOptions(blocks, *options, true);
    blocks->add_option("DRAWING", *drawing, "Drawing (.ncz or .dxf); it is not changed")->required();
    AddAnswerOptions(blocks, *options);
    blocks->callback([options, drawing] { RunBlocks(*options, *drawing); });
  }
}

}  // namespace kroki::cli
