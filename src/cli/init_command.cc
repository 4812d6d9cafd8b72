/*
 * Sets up a new project around an existing drawing: it guesses a role for each layer, creates the
 * database and prints the outcome for the user to check. RunInit does the steps that can be
 * refused first, namely the file checks, the mapping and the zone, and only then opens the drawing
 * and passes the guessed layers to CreateProject. PrintRoles shows those same layers afterwards,
 * so the table matches what the project was created from.
 */
#include "cli/init_command.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cadhost/cad_host.h"
#include "cli/session.h"
#include "gis/mapping.h"
#include "gis/new_project.h"

namespace kroki::cli {
namespace {

namespace fs = std::filesystem;

struct InitArgs {
  std::string drawing;
  std::string mapping;
  std::string crs;
  DbOptions db;
};

// Prints one tab-separated row per layer. An empty role or source becomes "-", so that a blank
// cell is not mistaken for a missing column.
void PrintRoles(const std::vector<gis::LayerRoleGuess>& layers) {
  std::cout << "LAYER\tROLE\tFROM\tFLAGS\tCONTENTS\n";
  for (const gis::LayerRoleGuess& layer : layers) {
    std::cout << layer.layer << "\t" << (layer.role.empty() ? "-" : layer.role) << "\t"
              << (layer.source.empty() ? "-" : layer.source) << "\t" << gis::RoleFlagsText(layer.settings) << "\t"
              << gis::ContentsText(layer) << "\n";
  }
}

// Takes its arguments by value because it fills in the default database path; the struct held by
// the callback stays as parsed.
void RunInit(InitArgs args) {
  std::error_code error;
  if (!fs::is_regular_file(args.drawing, error))
    throw std::runtime_error(args.drawing + ": the drawing does not exist");
  if (args.db.database.empty()) {
    // "work/a.ncz" gives "work/proje.kdb". A bare "a.ncz" has an empty parent path, which gives
    // "proje.kdb" in the current directory.
    args.db.database = (fs::path(args.drawing).parent_path() / "proje.kdb").string();
  }
  const std::string& database_path = args.db.database;
  if (fs::exists(database_path, error)) {
    throw std::runtime_error(database_path +
                             ": the project database exists already; kroki init makes a new project and changes "
                             "nothing of an existing one (kroki roles and kroki settings change its set-up)");
  }
  std::optional<gis::ImportMapping> mapping;
  if (!args.mapping.empty()) mapping = gis::LoadMapping(args.mapping);
  // The zone may stay empty, and is passed on to CreateProject as such. It is settled before the
  // database path is handed to anything that creates files, so an error here leaves no half-made
  // project.
  const std::optional<int> zone = ZoneOfDrawing(args.crs, args.drawing);
  cadhost::CadHost host;
  host.OpenDrawing(args.drawing);
  const std::vector<gis::LayerRoleGuess> layers = gis::GuessLayerRoles(host, mapping);
  for (const std::string& line : gis::CreateProject(host, database_path, args.db.Password().Reveal(), layers, zone)) {
    std::cout << line << "\n";
  }
  PrintRoles(layers);
  int with_role = 0;
  // A layer counts as having a role when its flags are not empty, whatever its role name says:
  // with flags on 3 of 10 layers, the summary reads "3 of 10".
  for (const gis::LayerRoleGuess& layer : layers) with_role += layer.settings.flags.empty() ? 0 : 1;
  std::cout << "Created " << database_path << ": " << with_role << " of " << layers.size()
            << " layers have a role; check them above (kroki roles set " << database_path
            << " LAYER FLAG... changes one)\n"
            << "Next: kroki read " << args.drawing << " --db " << database_path << ", then divide and sketch\n";
}

}  // namespace

// The shared struct is captured by the callback because parsing fills it after this function has
// returned.
void AddInitCommand(CLI::App& program) {
  auto args = std::make_shared<InitArgs>();
  CLI::App* init = program.add_subcommand(
      "init",
      "Set up a new project for a drawing: database, layer roles, recommended profile, template, output folder");
  init->add_option("DRAWING", args->drawing, "The project drawing (.ncz or .dxf)")->required();
  init->add_option("--db", args->db.database, "Project database to create (default: proje.kdb beside the drawing)");
  init->add_option("--map", args->mapping, "Mapping file (TOML) naming the roles of layers, as for kroki import");
  init->add_option("--crs", args->crs,
                   "Zone of the national grid the drawing is in, EPSG:5253 to EPSG:5259 (default: from the "
                   "drawing's .prj file, when it has one)");
  init->add_option("--password-file", args->db.password_file,
                   "File whose first line is the database password (default: KROKI_DB_PASSWORD or the "
                   "db_password line of the configuration file)");
  init->callback([args] { RunInit(*args); });
}

}  // namespace kroki::cli
