/*
 * Gives each layer of a drawing a role and makes a new project from the result. GuessLayerRoles
 * counts what the layers hold and settles their roles; CreateProject takes such a list, writes its
 * flags and heights into a database under a temporary name, adds the template and the output
 * folder and renames the database last. ContentsText and RoleFlagsText put a guess into words.
 * Undoing a failed setup is split: the catch block removes the database, MadeFolders the folders.
 */
#include "gis/new_project.h"

#include <filesystem>
#include <map>
#include <stdexcept>
#include <utility>

#include "db/database.h"
#include "db/profile.h"
#include "db/project.h"
#include "db/project_lock.h"
#include "db/recommended_profile.h"
#include "db/roles.h"
#include "db/schema.h"
#include "host/host_app.h"
#include "host/numbers.h"
#include "host/scan.h"
#include "sketch/default_template.h"

namespace kroki::gis {
namespace {

namespace fs = std::filesystem;

// A path of the profile: a relative one lies beside the database.
std::string BesideProjectDatabase(const std::string& text, const std::string& database) {
  // An empty path stays empty, which CreateProject takes as nothing to make. With the database at
  // jobs/a.db, "out" becomes jobs/out.
  if (text.empty() || fs::path(text).is_absolute()) return text;
  const fs::path folder = fs::path(database).parent_path();
  return folder.empty() ? text : (folder / text).string();
}

// Folders made for a new project, removed again when it fails.
class MadeFolders {
 public:
  void Make(const fs::path& folder) {
    if (folder.empty()) return;
    std::error_code error;
    if (fs::is_directory(folder, error)) return;
    // Parents are made first, so made_ runs from the outermost folder to the innermost. The
    // recursion ends at a folder that exists or at the empty parent of a relative path.
    Make(folder.parent_path());
    // create_directory also returns false for a folder that exists by now, such as "out/" once its
    // parent "out" was made, so only a path that is still no folder is an error.
    if (!fs::create_directory(folder, error) && !fs::is_directory(folder)) {
      throw std::runtime_error(folder.string() + ": the folder cannot be made (" + error.message() + ")");
    }
    made_.push_back(folder);
  }
  void Keep() { made_.clear(); }
  ~MadeFolders() {
    std::error_code ignored;
    // Goes from the innermost folder outwards and takes along what was written into them. The
    // error_code form reports a failure without throwing, which matters in a destructor that runs
    // during unwinding.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) fs::remove_all(*it, ignored);
  }

 private:
  std::vector<fs::path> made_;
};

}  // namespace

std::vector<LayerRoleGuess> GuessLayerRoles(host::HostApp& host, const std::optional<ImportMapping>& mapping) {
  // Ordered by layer index, so the result follows the layer order of the drawing. Layers without
  // objects stay in it with counts of 0.
  std::map<int, LayerRoleGuess> by_index;
  host::HostLayers& layers = host.Layers();
  for (int index = 0; index < layers.LayerCount(); ++index) {
    if (layers.Exists(index)) by_index[index].layer = layers.LayerAt(index).Name();
  }
  host::HostScan scan = host.BeginScan(std::nullopt, {}, {});
  while (scan.Next()) {
    const host::HostObject& object = scan.Current();
    auto it = by_index.find(object.LayerIndex());
    if (it == by_index.end()) continue;
    LayerRoleGuess& layer = it->second;
    switch (object.TypeCode()) {
      case host::kTypePoint:
        ++layer.points;
        break;
      case host::kTypeText:
        ++layer.texts;
        break;
      case host::kTypePolyline:
        // The conditional picks the counter to raise: a closed polyline is an area, an open one a
        // line.
        ++(object.IsClosed() ? layer.areas : layer.lines);
        break;
      default:
        ++layer.lines;
        break;
    }
  }
  std::vector<LayerRoleGuess> guessed;
  for (auto& [index, layer] : by_index) {
    if (mapping) {
      // The layer's name must equal the mapping's key exactly, case included.
      if (auto mapped = mapping->layers.find(layer.layer); mapped != mapping->layers.end()) {
        layer.settings = mapped->second;
        layer.role = "(map)";
        layer.source = "map";
        guessed.push_back(std::move(layer));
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
      // A recommended height of 0 leaves the optional empty, so no text height is set for the
      // layer.
      if (role->height > 0.0) layer.settings.height = role->height;
    }
    guessed.push_back(std::move(layer));
  }
  return guessed;
}

std::string ContentsText(const LayerRoleGuess& layer) {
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

std::string RoleFlagsText(const RoleSettings& settings) {
  std::string text;
  // PARSELNO with a height of 2.5 gives "PARSELNO YaziBoyu=2.5"; without flags and height the text
  // is empty.
  for (const std::string& flag : settings.flags) text += (text.empty() ? "" : " ") + flag;
  if (settings.height) {
    text += (text.empty() ? "" : " ") + std::string("YaziBoyu=") + host::FormatShortest(*settings.height);
  }
  return text;
}

std::vector<std::string> CreateProject(host::HostApp& host, const std::string& database, const std::string& password,
                                       const std::vector<LayerRoleGuess>& layers, std::optional<int> zone) {
  std::error_code error;
  if (fs::exists(database, error)) {
    throw std::runtime_error(database +
                             ": the project database exists already; a new project changes nothing of "
                             "an existing one");
  }
  std::vector<std::string> made;
  db::ProjectLock lock = db::ProjectLock::Exclusive(database, "set up", nullptr);
  // The new project is written beside its final name and renamed into
  // place last, so that a failure leaves no half project.
  const std::string partial = database + ".init-partial";
  MadeFolders folders;
  try {
    // Clears what an interrupted earlier run may have left under the temporary name.
    fs::remove(partial, error);
    db::CreateProjectDatabase(partial, password);
    std::string template_path;
    std::string output_folder;
    {
      // The block closes the database before the rename below; only the two paths are carried out
      // of it.
      db::Database project(partial, password);
      const std::int64_t profile = db::FirstProfileId(project);
      db::Transaction transaction(project);
      for (const LayerRoleGuess& layer : layers) {
        if (layer.settings.flags.empty() && !layer.settings.height) continue;
        std::vector<std::pair<std::string, bool>> flags;
        for (const std::string& flag : layer.settings.flags) flags.emplace_back(flag, true);
        db::EditRoleRow(project, profile, layer.layer, flags, layer.settings.height);
      }
      db::ApplyRecommendedSettings(project, profile);
      if (zone) db::SetProjectCrs(project, *zone);
      transaction.Commit();
      // Loaded after the recommended settings went in, so both paths come from the finished
      // profile.
      const db::Profile settings = db::Profile::Load(project, profile);
      template_path = BesideProjectDatabase(settings.KrokiSablon(), database);
      output_folder = BesideProjectDatabase(settings.KayitYeri(), database);
    }
    if (!template_path.empty() && !fs::exists(template_path, error)) {
      folders.Make(fs::path(template_path).parent_path());
      sketch::MakeMissingSketchFiles(host, template_path, "");
      made.push_back("Wrote " + template_path + " (the default sketch template)");
    }
    if (!output_folder.empty()) {
      folders.Make(fs::path(output_folder));
      made.push_back("Sketches go to " + output_folder);
    }
    fs::rename(partial, database);
  } catch (...) {
    // The database is closed by the time this runs. The folders go later, when the rethrow leaves
    // the function and destroys MadeFolders.
    fs::remove(partial, error);
    fs::remove(db::ProjectLock::LockPath(database), error);
    throw;
  }
  // Without this the destructor would remove the folders of the finished project. It has to follow
  // the rename, since a failure there must still undo them.
  folders.Keep();
  return made;
}

}  // namespace kroki::gis
