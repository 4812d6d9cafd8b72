#include "cli/check_commands.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "checks/run_checks.h"
#include "cli/session.h"
#include "db/database.h"

namespace kroki::cli {
namespace {

struct CheckOptions {
  DbOptions db;
  std::string drawing;
  bool no_points = false;
  bool no_save = false;
  bool drop_unreadable = false;  // save even when the reader left objects out
};

void RequireFile(const std::string& path, const std::string& what) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) throw std::runtime_error("no such " + what + ": " + path);
}

// The checks write to the drawing (the marks on NOKTA_HATA, the tags of the
// points found, and the re-read clears the class of lines inside parcels)
// and to the lists of the project database: the drawing is saved in place
// as "Kontrol" leaves it, as the other operations' commands do, and the
// lists are kept only once it is saved, so that drawing and lists agree.
// Without the points check nothing in the drawing changes and the file is
// not written.
void RunCheck(const CheckOptions& options) {
  RequireFile(options.drawing, "drawing");
  RequireFile(options.db.database, "project database");
  const bool saves = !options.no_points && !options.no_save;
  Session session(options.db, options.drawing, app::DatabaseAccess::kReadWrite, saves && !options.drop_unreadable,
                  "checked");
  db::Transaction until_saved(session.workspace->Database());
  checks::ChecksOptions run;
  run.points = !options.no_points;
  const checks::ChecksResult result = checks::RunChecks(*session.workspace, run);
  std::cout << result.area_blocks << " area-check blocks, " << result.overlapping_rows << " overlapping-parcel rows, "
            << result.point_error_rows << " point-error rows, " << result.listed_layer_rows << " listed-layer rows ("
            << result.parcel_points << " boundary points recorded)\n";
  // Without the points check the drawing is left as it was.
  if (options.no_save || options.no_points) {
    until_saved.Commit();
    return;
  }
  session.host.SaveDrawingAs(options.drawing);
  try {
    until_saved.Commit();
  } catch (const std::exception& e) {
    throw std::runtime_error(options.drawing + " was saved, but the project database " + options.db.database +
                             " could not keep the check lists that go with it; run the command again (" + e.what() +
                             ")");
  }
  std::cout << "Saved " << options.drawing << "\n";
}

}  // namespace

void AddCheckCommands(CLI::App& program) {
  auto options = std::make_shared<CheckOptions>();
  CLI::App* check = program.add_subcommand(
      "check",
      "Check the drawing (\"Kontrol\"): block areas, overlapping parcels, boundary points and doubled vertices, "
      "parcels touching listed layers; fills the check lists and saves the drawing in place");
  check->add_option("DRAWING", options->drawing, "Drawing (.ncz or .dxf)")->required();
  AddDbFlagOptions(check, options->db);
  check->add_flag("--no-points", options->no_points,
                  "Leave out the points check (\"Nokta Kontrolleri\"): its lists keep what they hold, and the "
                  "drawing, which nothing else changes, is not written");
  check->add_flag("--no-save", options->no_save, "Leave the drawing file as it is (the lists are still written)");
  AddDropUnreadableOption(check, options->drop_unreadable);
  check->callback([options] { RunCheck(*options); });
}

}  // namespace kroki::cli
