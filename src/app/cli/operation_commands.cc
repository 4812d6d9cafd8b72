/*
 * Adds the "read" subcommand to the command line and carries it out. Parsing fills a
 * DrawingOptions, and the subcommand's callback then hands it to RunRead. That opens a session on
 * the database and drawing, imports the drawing, prints the counts and, if the import changed the
 * drawing, saves it over the file it came from.
 */
#include "app/cli/operation_commands.h"

#include <iostream>
#include <memory>
#include <string>

#include "app/cli/session.h"
#include "import/read_drawing.h"

namespace kroki::app::cli {
namespace {

struct DrawingOptions {
  DbOptions db;
  std::string drawing;
  bool no_save = false;
};

// DRAWING --db DB [--profile ID] [--password-file F]
void AddDrawingAndDatabase(CLI::App* command, DrawingOptions& options) {
  command->add_option("DRAWING", options.drawing, "Drawing (.ncz or .dxf)")->required();
  command->add_option("--db", options.db.database, "Project database file")->required();
  command->add_option("--password-file", options.db.password_file,
                      "File whose first line is the database password (default: KROKI_DB_PASSWORD or the "
                      "db_password line of the configuration file)");
  // Keeps the pointer to the option itself beside its value; CLI11 owns the option, so the pointer
  // is valid only while the command exists.
  options.db.profile_option =
      command->add_option("--profile", options.db.profile, "Settings profile ID (default: the first)");
}

void RunRead(const DrawingOptions& options) {
  Session session(options.db, options.drawing);
  const import::ReadSummary summary = import::ReadDrawing(*session.workspace);
  std::cout << summary.blocks << " blocks, " << summary.parcels << " parcels, " << summary.buildings
            << " buildings, " << summary.overlaps << " building overlaps, " << summary.neighbour_names
            << " new neighbour names, " << summary.failed_objects << " faulty objects\n";
  // With --no-save the import has still run and its counts are printed; only the write to the
  // drawing file and its message are left out.
  if (summary.DrawingChanged() && !options.no_save) {
    session.host.SaveDrawingAs(options.drawing);
    std::cout << "Saved " << options.drawing << " (" << summary.lines_cleared
              << " lines inside parcels lost their tag and class)\n";
  }
}

}  // namespace

void AddOperationCommands(CLI::App& program) {
  // Shared because CLI11 keeps references to these members and fills them after this function has
  // returned. The callback's copy of the pointer keeps them alive until then; a local object would
  // leave the references dangling.
  auto read_options = std::make_shared<DrawingOptions>();
  CLI::App* read = program.add_subcommand("read", "Read the drawing into the project database (\"Grafik oku\")");
  AddDrawingAndDatabase(read, *read_options);
  read->add_flag("--no-save", read_options->no_save, "Leave the drawing file as it is");
  read->callback([read_options] { RunRead(*read_options); });
}

}  // namespace kroki::app::cli
