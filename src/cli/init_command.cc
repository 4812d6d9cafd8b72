#include "cli/init_command.h"

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cadhost/cad_host.h"
#include "cadhost/document.h"
#include "cadhost/files.h"
#include "cli/session.h"
#include "db/database.h"
#include "db/profile.h"
#include "db/project_lock.h"
#include "db/recommended_profile.h"
#include "db/roles.h"
#include "db/schema.h"
#include "gis/mapping.h"
#include "host/numbers.h"
#include "sketch/default_template.h"

namespace kroki::cli {
namespace {

namespace fs = std::filesystem;

struct InitArgs {
  std::string drawing;
  std::string mapping;
  std::string crs;
  DbOptions db;
};

// What one layer of the drawing holds, and the role it gets.
struct LayerRole {
  std::string layer;
  int points = 0, texts = 0, areas = 0, lines = 0;
  std::string role;    // the role word, or the mapping's flags; empty: none
  std::string source;  // "name", "contents", "map", or empty
  gis::RoleSettings settings;
};

std::string Contents(const LayerRole& layer) {
  std::string text;
  const auto add = [&text](int count, const char* what) {
    if (count == 0) return;
    if (!text.empty()) text += ", ";
    text += std::to_string(count) + " " + what;
  };
  add(layer.areas, "areas");
  add(layer.lines, "lines");
  add(layer.texts, "texts");
  add(layer.points, "points");
  return text.empty() ? "empty" : text;
}

std::string FlagsText(const gis::RoleSettings& settings) {
  std::string text;
  for (const std::string& flag : settings.flags) text += (text.empty() ? "" : " ") + flag;
  if (settings.height)
    text += (text.empty() ? "" : " ") + std::string("YaziBoyu=") + host::FormatShortest(*settings.height);
  return text;
}

// The layers of the drawing with their contents and roles: the mapping
// file's where it names the layer, else the recommended role of a
// well-known name, else of what the layer holds.
std::vector<LayerRole> ChooseRoles(const cadhost::Document& document,
                                   const std::optional<gis::ImportMapping>& mapping) {
  std::map<int, LayerRole> by_index;
  for (int index : document.LayerIndices()) by_index[index].layer = document.LayerAt(index).name;
  document.ForEach([&](int, const host::HostObject& object) {
    auto it = by_index.find(object.LayerIndex());
    if (it == by_index.end()) return;
    LayerRole& layer = it->second;
    switch (object.TypeCode()) {
      case host::kTypePoint:
        ++layer.points;
        break;
      case host::kTypeText:
        ++layer.texts;
        break;
      case host::kTypePolyline:
        ++(object.IsClosed() ? layer.areas : layer.lines);
        break;
      default:
        ++layer.lines;
        break;
    }
  });
  std::vector<LayerRole> layers;
  for (auto& [index, layer] : by_index) {
    if (mapping) {
      if (auto mapped = mapping->layers.find(layer.layer); mapped != mapping->layers.end()) {
        layer.settings = mapped->second;
        layer.role = "(map)";
        layer.source = "map";
        layers.push_back(std::move(layer));
        continue;
      }
    }
    const db::RecommendedRole* role = db::RecommendedRoleOfLayer(layer.layer);
    layer.source = role ? "name" : "";
    if (!role) {
      role = db::RecommendedRoleOfContents(layer.points, layer.texts, layer.areas, layer.lines);
      if (role) layer.source = "contents";
    }
    if (role) {
      layer.role = std::string(role->role);
      for (const char* flag : role->flags) layer.settings.flags.emplace_back(flag);
      if (role->height > 0.0) layer.settings.height = role->height;
    }
    layers.push_back(std::move(layer));
  }
  return layers;
}

void PrintRoles(const std::vector<LayerRole>& layers) {
  std::cout << "LAYER\tROLE\tFROM\tFLAGS\tCONTENTS\n";
  for (const LayerRole& layer : layers) {
    std::cout << layer.layer << "\t" << (layer.role.empty() ? "-" : layer.role) << "\t"
              << (layer.source.empty() ? "-" : layer.source) << "\t" << FlagsText(layer.settings) << "\t"
              << Contents(layer) << "\n";
  }
}

// A folder made by this command, removed again when the command fails.
class MadeFolders {
 public:
  void Make(const fs::path& folder) {
    if (folder.empty()) return;
    std::error_code error;
    if (fs::is_directory(folder, error)) return;
    Make(folder.parent_path());
    if (!fs::create_directory(folder, error) && !fs::is_directory(folder)) {
      throw std::runtime_error(folder.string() + ": the folder cannot be made (" + error.message() + ")");
    }
    made_.push_back(folder);
  }
  void Keep() { made_.clear(); }
  ~MadeFolders() {
    std::error_code ignored;
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) fs::remove_all(*it, ignored);
  }

 private:
  std::vector<fs::path> made_;
};

void RunInit(InitArgs args) {
  std::error_code error;
  if (!fs::is_regular_file(args.drawing, error))
    throw std::runtime_error(args.drawing + ": the drawing does not exist");
  if (args.db.database.empty()) {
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
  const std::optional<int> zone = ZoneOfDrawing(args.crs, args.drawing);
  const std::unique_ptr<cadhost::Document> document = cadhost::ReadDrawing(args.drawing);
  const std::vector<LayerRole> layers = ChooseRoles(*document, mapping);

  db::ProjectLock lock = LockProject(database_path, "set up");
  // The new project is written beside its final name and renamed into
  // place last, so that a failure leaves no half project.
  const std::string partial = database_path + ".init-partial";
  MadeFolders folders;
  try {
    fs::remove(partial, error);
    db::CreateProjectDatabase(partial, args.db.Password().Reveal());
    std::string template_path;
    std::string output_folder;
    {
      db::Database database(partial, args.db.Password().Reveal());
      const std::int64_t profile = db::FirstProfileId(database);
      db::Transaction transaction(database);
      for (const LayerRole& layer : layers) {
        if (layer.settings.flags.empty() && !layer.settings.height) continue;
        std::vector<std::pair<std::string, bool>> flags;
        for (const std::string& flag : layer.settings.flags) flags.emplace_back(flag, true);
        db::EditRoleRow(database, profile, layer.layer, flags, layer.settings.height);
      }
      db::ApplyRecommendedSettings(database, profile);
      if (zone) db::SetProjectCrs(database, *zone);
      transaction.Commit();
      const db::Profile settings = db::Profile::Load(database, profile);
      template_path = BesideDatabase(settings.KrokiSablon(), database_path);
      output_folder = BesideDatabase(settings.KayitYeri(), database_path);
    }
    if (!template_path.empty() && !fs::exists(template_path, error)) {
      folders.Make(fs::path(template_path).parent_path());
      cadhost::CadHost host;
      host.NewDocument();
      sketch::DrawDefaultTemplate(host);
      host.SaveDrawingAs(template_path);
      std::cout << "Wrote " << template_path << " (the default sketch template)\n";
    }
    if (!output_folder.empty()) {
      folders.Make(fs::path(output_folder));
      std::cout << "Sketches go to " << output_folder << "\n";
    }
    fs::rename(partial, database_path);
  } catch (...) {
    fs::remove(partial, error);
    fs::remove(db::ProjectLock::LockPath(database_path), error);
    throw;
  }
  folders.Keep();
  PrintRoles(layers);
  int with_role = 0;
  for (const LayerRole& layer : layers) with_role += layer.settings.flags.empty() ? 0 : 1;
  std::cout << "Created " << database_path << ": " << with_role << " of " << layers.size()
            << " layers have a role; check them above (kroki roles set " << database_path
            << " LAYER FLAG... changes one)\n"
            << "Next: kroki read " << args.drawing << " --db " << database_path << ", then divide and sketch\n";
}

}  // namespace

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
