/*
 * Registers the import command, which turns GIS files into a project drawing and optionally a
 * project database, and the export command, which writes a project as a GeoPackage. Both check
 * their arguments first and turn a bad --crs into a CLI validation error. The two share the
 * national grid zone through the database: WriteRoles records the one an import settled on, and
 * RunExport falls back to it when --crs is absent. RunImport depends on a strict order of lock,
 * database, import, save and commit, which its cleanup relies on.
 */
#include "cli/gis_commands.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cadhost/cad_host.h"
#include "cadhost/files.h"
#include "cli/session.h"
#include "db/profile.h"
#include "db/roles.h"
#include "db/schema.h"
#include "gis/exporter.h"
#include "gis/gis_error.h"
#include "gis/importer.h"
#include "gis/mapping.h"
#include "gis/national_grid.h"

namespace kroki::cli {
namespace {

// An empty crs, mapping or db.database means that the option was not given; without a database the
// import writes only the drawing.
struct ImportArgs {
  std::vector<std::string> sources;
  std::string output;
  std::string crs;
  std::string mapping;
  DbOptions db;
};

struct ExportArgs {
  std::string drawing;
  std::string output;
  std::string crs;
  DbOptions db;
};

// Collects the roles the project holds already, keyed by layer name, to guide a new import into
// it. Rows without flags are skipped, and of several rows for one layer the first with flags wins.
// A yazi_boyu of zero or less is not taken over, so height keeps its default.
std::map<std::string, gis::RoleSettings> KnownRoles(db::Database& database, std::int64_t profile) {
  std::map<std::string, gis::RoleSettings> known;
  for (const db::RoleRow& row : db::LoadRoleRows(database, profile)) {
    if (row.flags.empty() || known.count(row.layer_name)) continue;
    gis::RoleSettings settings;
    settings.flags = row.flags;
    if (row.yazi_boyu > 0.0) settings.height = row.yazi_boyu;
    known[row.layer_name] = settings;
  }
  return known;
}

// Puts the layer roles of the import into the project's profile; the
// caller commits.
void WriteRoles(db::Database& database, const ImportArgs& args, const gis::ImportReport& report) {
  const std::int64_t profile = db::ChooseProfile(database, args.db.Profile());
  for (const auto& [layer, settings] : report.layer_roles) {
    std::vector<std::pair<std::string, bool>> flags;
    // Only the flags the import found are passed, each as true; none is passed as false here.
    for (const std::string& flag : settings.flags) flags.emplace_back(flag, true);
    db::EditRoleRow(database, profile, layer, flags, settings.height);
  }
  db::SetCurrentProfile(database, profile);
  // An epsg of 0 in the report stands for no zone, and the zone recorded in the project is then
  // left alone.
  if (report.epsg != 0) db::SetProjectCrs(database, report.epsg);
}

// True when a and b name one file, whether or not it exists yet.
bool SamePath(const std::string& a, const std::string& b) {
  std::error_code error;
  // This finds links and different spellings of a file on disk. It fails when the files are
  // missing, which is usual for an output about to be written, so the resolved paths are compared
  // next: "/w/x/../a.dxf" and "/w/a.dxf" match if /w/x is not a link.
  if (std::filesystem::equivalent(a, b, error) && !error) return true;
  // Paths that cannot be resolved are not taken for the same file.
  std::error_code error_a;
  std::error_code error_b;
  const std::filesystem::path resolved_a = std::filesystem::weakly_canonical(a, error_a);
  const std::filesystem::path resolved_b = std::filesystem::weakly_canonical(b, error_b);
  return !error_a && !error_b && resolved_a == resolved_b;
}

// The import writes the drawing and, with --db, the layer roles into the
// project database as one unit: the project is held for the whole run,
// the database is opened (made when missing) before anything is written,
// the drawing is saved last and the roles are committed after it. Any
// failure before the save leaves the old drawing and the database as they
// were, and takes away a database the command made.
void RunImport(const ImportArgs& args) {
  const std::string ext = cadhost::FileExtension(args.output);
  if (ext != ".ncz" && ext != ".dxf") throw CLI::ValidationError("--out", "expected a .ncz or .dxf drawing");
  const bool with_database = !args.db.database.empty();
  if (with_database && SamePath(args.db.database, args.output)) {
    throw CLI::ValidationError("--db", "the project database cannot be the drawing itself (" + args.output + ")");
  }
  gis::ImportOptions options;
  options.sources = args.sources;
  try {
    if (!args.crs.empty()) options.epsg = gis::ParseNationalGridCrs(args.crs);
  } catch (const gis::GisError& e) {
    throw CLI::ValidationError("--crs", e.what());
  }
  if (!args.mapping.empty()) options.mapping = gis::LoadMapping(args.mapping);

  // The lock is declared before the database and outside the try block: it outlives the connection
  // and is still held while the handler below removes files.
  db::ProjectLock lock;
  std::unique_ptr<db::Database> database;
  bool created = false;
  try {
    if (with_database) {
      lock = LockProject(args.db.database, "imported");
      std::error_code error;
      // This is noted before the database is made, so that the handler also takes away one whose
      // creation failed halfway.
      created = !std::filesystem::exists(args.db.database, error);
      if (created) db::CreateProjectDatabase(args.db.database, args.db.Password().Reveal());
      database = OpenProjectForWriting(args.db);
      // A database made just now has no earlier roles to offer, so only an existing one is asked.
      if (!created) options.known_roles = KnownRoles(*database, db::ChooseProfile(*database, args.db.Profile()));
    }
    cadhost::CadHost host;
    host.NewDocument();
    const gis::ImportReport report = gis::ImportSources(host, options);
    std::cout << report.Describe();
    if (report.objects == 0) {
      throw std::runtime_error("nothing could be imported from the sources; " + args.output + " is not written");
    }
    // The transaction lives inside the try block, so on an exception it is destroyed before the
    // handler closes the database. The roles are written ahead of the save: an error in them then
    // stops the command while the old drawing is still untouched.
    std::optional<db::Transaction> roles;
    if (database) {
      roles.emplace(*database);
      WriteRoles(*database, args, report);
    }
    host.SaveDrawingAs(args.output);
    std::cout << "Wrote " << args.output << "\n";
    if (roles) {
      try {
        roles->Commit();
      } catch (const std::exception& e) {
        // The drawing cannot be taken back at this point, so the message says which half is done.
        // The exception still passes through the outer handler, which removes the database if this
        // run created it.
        throw std::runtime_error(args.output + " was written, but the project database " + args.db.database +
                                 " could not keep its layer roles; run the import again (" + e.what() + ")");
      }
      std::cout << (created ? "Created " + args.db.database + " with " : std::string("Saved "))
                << report.layer_roles.size() << " layer roles in profile "
                << db::ChooseProfile(*database, args.db.Profile()) << "\n";
    }
  } catch (...) {
    // The connection is closed before its files are deleted; an open file cannot be removed on
    // some platforms, and SQLite could still touch its journal.
    database.reset();
    if (created) {
      // The project did not exist before: nothing of it stays, its lock
      // file included (held by this command until the end).
      std::error_code ignored;
      // The empty suffix is the database itself, the others are the side files SQLite may keep
      // next to it. Removal errors are ignored so that the original exception is the one reported.
      for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        std::filesystem::remove(args.db.database + suffix, ignored);
      }
      std::filesystem::remove(db::ProjectLock::LockPath(args.db.database), ignored);
    }
    throw;
  }
}

// Writes the project to a GeoPackage, with the database opened read-only. The zone comes from
// --crs if given, otherwise from the project; with neither the export is refused, because the
// coordinates could not be placed.
void RunExport(const ExportArgs& args) {
  if (cadhost::FileExtension(args.output) != ".gpkg") {
    throw CLI::ValidationError("OUT", "expected a GeoPackage (.gpkg)");
  }
  std::optional<int> epsg;
  try {
    if (!args.crs.empty()) epsg = gis::ParseNationalGridCrs(args.crs);
  } catch (const gis::GisError& e) {
    throw CLI::ValidationError("--crs", e.what());
  }
  Session session(args.db, args.drawing, app::DatabaseAccess::kReadOnly);
  if (!epsg) epsg = db::ProjectCrs(session.workspace->Database());
  if (!epsg) {
    throw CLI::ValidationError("--crs", "the project does not record its zone of the national grid; give --crs EPSG:N");
  }
  const gis::ExportSummary summary = gis::ExportGeoPackage(*session.workspace, args.output, *epsg);
  std::cout << "Wrote " << args.output << " (EPSG:" << *epsg << "): " << summary.parcels << " parcels, "
            << summary.sheets << " sheets, " << summary.points << " points\n";
}

// Binds the options to fields of the given DbOptions, which must therefore outlive parsing. The
// stored option pointer belongs to the command and is valid only as long as the CLI::App is.
void AddPasswordOptions(CLI::App* command, DbOptions& options) {
  command->add_option("--password-file", options.password_file,
                      "File whose first line is the database password (default: KROKI_DB_PASSWORD or the "
                      "db_password line of the configuration file)");
  options.profile_option =
      command->add_option("--profile", options.profile, "Settings profile ID (default: the first)");
}

}  // namespace

void AddGisCommands(CLI::App& program) {
  auto import_args = std::make_shared<ImportArgs>();
  CLI::App* import = program.add_subcommand(
      "import", "Make a project drawing of GIS files (Shapefile, GeoPackage, GeoJSON, ...) or other programs' DXF");
  import->add_option("SOURCE", import_args->sources, "Files to import (every vector format GDAL reads)")->required();
  import->add_option("--out", import_args->output, "The drawing to write (.ncz or .dxf)")->required();
  import->add_option("--db", import_args->db.database,
                     "Project database that gets the layer roles (created when missing)");
  import->add_option("--crs", import_args->crs,
                     "Zone of the national grid, EPSG:5253 to EPSG:5259 (default: "
                     "by the data's longitude)");
  import->add_option("--map", import_args->mapping, "Mapping file (TOML): [layers] roles, [attributes] fields");
  AddPasswordOptions(import, import_args->db);
  import->callback([import_args] { RunImport(*import_args);
});

auto export_args = std::make_shared<ExportArgs>();
CLI::App* exporter =
    program.add_subcommand("export", "Write the parcels, sheets and boundary points of a project as a GeoPackage");
exporter->add_option("DRAWING", export_args->drawing, "The project drawing (.ncz or .dxf)")->required();
exporter->add_option("--db", export_args->db.database, "Project database (read)")->required();
exporter->add_option("OUT", export_args->output, "The GeoPackage to write (.gpkg)")->required();
exporter->add_option("--crs", export_args->crs,
                     "Zone of the national grid the drawing is in (default: the one the import recorded)");
AddPasswordOptions(exporter, export_args->db);
exporter->callback([export_args] { RunExport(*export_args); });
}  // namespace kroki::cli

}  // namespace kroki::cli
