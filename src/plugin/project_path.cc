/*
 * Settles which project database to use and, on request, builds a new one beside the open drawing.
 * ProjectDatabasePath ends in a default when nothing better turns up, and FindProjectDatabase
 * turns that default into an empty result unless the configuration names it. OfferNewProject asks
 * first, then creates the database and reports through the DialogSink, returning a path only on
 * success. A path from the environment or the configuration is passed on without checking that the
 * file exists.
 */
#include "plugin/project_path.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "app/settings.h"
#include "gis/national_grid.h"
#include "gis/new_project.h"
#include "host/host_app.h"
#include "plugin/dialog_sink.h"

namespace kroki::plugin {

// The environment variable wins, then a lone database file in the folder the host reports, then
// the default path.
std::string ProjectDatabasePath(host::HostApp& host) {
  if (const char* named = std::getenv(kProjectDatabaseVariable); named != nullptr && *named != 0) return named;
  std::string folder;
  try {
    folder = host.GetSystemValue(34);
  } catch (const std::exception&) {
    // No active drawing: nothing to look beside.
  }
  if (!folder.empty()) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      if (entry.is_regular_file(error) && entry.path().extension() == kProjectDatabaseExtension) {
        found.push_back(entry.path());
      }
    }
    // Two or more matches leave no ground for a choice, so they count the same as none.
    if (found.size() == 1) return found.front().string();
  }
  return app::DefaultDatabasePath();
}

std::optional<std::string> FindProjectDatabase(host::HostApp& host) {
  const std::string found = ProjectDatabasePath(host);
  // The comparison is by path text: a result equal to the default is treated as the default,
  // wherever it came from.
  if (found != app::DefaultDatabasePath()) return found;
  // The default is the surveyor's when the configuration file names it.
  if (const std::optional<std::string> config = app::ConfigFilePath()) {
    if (const auto named = app::ReadConfigValue(*config, app::kDatabasePathKey); named && !named->empty()) {
      return *named;
    }
  }
  return std::nullopt;
}

std::optional<std::string> OfferNewProject(host::HostApp& host, DialogSink& dialogs, QWidget* parent) {
  std::string drawing;
  try {
    drawing = host.ActiveDrawingPath();
  } catch (const std::exception&) {
    // No drawing is open: said below.
  }
  if (drawing.empty()) {
    dialogs.Error(parent, QString::fromUtf8("Proje, çizimin yanına kurulur: önce bir çizim açın ya da açık çizimi "
                                            "kaydedin."));
    return std::nullopt;
  }
  // The name is fixed and only the folder follows the drawing: "/work/plan.dwg" gives
  // "/work/proje.kdb".
  const std::string database = (std::filesystem::path(drawing).parent_path() / "proje.kdb").string();
  // Both paths go into one arg call, so a "%2" inside the drawing's path is not taken for a
  // placeholder.
  const QString question = QString::fromUtf8(
                               "%1 için proje veritabanı bulunamadı.\n\nYanına yeni bir proje (%2) kurulsun mu? "
                               "Katmanların görevleri adlarından ve içeriklerinden tahmin edilir; Ayarlar sayfasında "
                               "düzeltilebilir.")
                               .arg(QString::fromStdString(drawing), QString::fromStdString(database));
  if (!dialogs.Confirm(parent, question)) return std::nullopt;
  try {
    const std::vector<gis::LayerRoleGuess> layers = gis::GuessLayerRoles(host, std::nullopt);
    // The zone of the national grid from a .prj beside the drawing, as
    // "kroki init" takes it.
    std::optional<int> zone;
    if (const std::string prj = gis::PrjBeside(drawing); !prj.empty()) {
      std::ifstream file(prj, std::ios::binary);
      zone = gis::NationalGridEpsgOfPrj(
          std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()));
    }
    gis::CreateProject(host, database, app::DatabasePassword().Reveal(), layers, zone);
    int with_role = 0;
    // A layer counts as having a role when its flags are not empty: 12 layers, 5 of them with
    // flags, are reported as 12 and 5.
    for (const gis::LayerRoleGuess& layer : layers) with_role += layer.settings.flags.empty() ? 0 : 1;
    dialogs.Information(parent, QString::fromUtf8("Yeni proje kuruldu: %1\n%2 katmandan %3 tanesine görev verildi; "
                                                  "Ayarlar sayfasındaki tabaka listesinden bakıp düzeltin.")
                                    .arg(QString::fromStdString(database))
                                    .arg(layers.size())
                                    .arg(with_role));
  } catch (const std::exception& e) {
    dialogs.Error(parent, QString::fromUtf8("Yeni proje kurulamadı: %1").arg(QString::fromStdString(e.what())));
    return std::nullopt;
  }
  return database;
}

std::string BesideDatabase(const std::string& text, const std::string& database) {
  if (text.empty() || std::filesystem::path(text).is_absolute()) return text;
  const std::filesystem::path folder = std::filesystem::path(database).parent_path();
  // With database "/work/proje.kdb", "out/a.pdf" becomes "/work/out/a.pdf". A database path
  // without a folder leaves the text relative.
  return folder.empty() ? text : (folder / text).string();
}

}  // namespace kroki::plugin
