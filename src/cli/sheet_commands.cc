/*
 * Registers "kroki sheet ..." and "kroki folio" and runs them in a session that joins a drawing
 * with its project database. The editing tools share one path: the --pick texts become answers,
 * the tool asks the host for its picks and receives those answers in order, and the result is
 * saved only if the tool reports a change and no answer is left over. The sheet export writes a
 * separate drawing and the folio saves the sketch it was given; both open the database read-only.
 */
#include "cli/sheet_commands.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cadhost/coordinate_picks.h"
#include "cadhost/render/render.h"
#include "cli/counted_session.h"
#include "cli/session.h"
#include "host/numbers.h"
#include "sheets/manual_tools.h"
#include "sheets/outlines.h"
#include "sketch/folio.h"
#include "sketch/sketch_run.h"

namespace kroki::cli {
namespace {

// Serves the editing tools and the export alike. The export registers no --pick or
// --drop-unreadable, so those two fields keep their defaults there.
struct SheetToolOptions {
  DbOptions db;
  std::string drawing;
  std::vector<std::string> picks;
  std::string block;
  bool drop_unreadable = false;
};

// The tools behind "kroki sheet ...": the name, what it does for --help,
// the activity others wait for, and the tool.
struct SheetTool {
  const char* name;
  const char* help;
  const char* activity;
  // Returns whether it changed anything; RunSheetTool treats false as a failure.
  std::function<bool(app::Workspace&)> run;
};

// AddSheetCommands makes one subcommand of each row. The callbacks keep references to the rows,
// which is sound because the table lives as long as the program.
const SheetTool kSheetTools[] = {
    {"take", "\"Adaları Al\": replace every sheet by one sheet per block (asks first: give --yes); picks nothing",
     "given one sheet per block", sheets::btnAdaKumeClick},
    {"merge",
     "\"Bölme Birleştır\": merge the picked sheets into the first (--pick a point in each sheet, then --pick end); "
     "renumbers the block",
     "merging sheets", sheets::btnUnionClick},
    {"cut",
     "\"Manuel Böl\": a sheet from the common part of two picked areas (--pick in each, --pick end), repeated for "
     "every further pair",
     "cutting sheets", sheets::btnManuelBolClick},
    {"from-parcels",
     "\"Parsellerden Bölme Oluştur\": a sheet from the picked parcels (--pick in each, --pick end); renumbers the "
     "block",
     "making a sheet of parcels", sheets::cxButton11Click},
    {"move",
     "\"Parsel Bölme Değiştir\": move parcels to another sheet (--pick in each parcel, --pick end, then --pick in "
     "the new sheet)",
     "moving parcels between sheets", sheets::cxButton12Click},
    {"split",
     "\"Bölme Ayır\": cut a sheet along the line between two of its vertices (--pick in the sheet, --pick end, "
     "then --pick each vertex)",
     "splitting a sheet", sheets::cxButton6Click},
};

// Keeps the order of the command line, since the answers are matched to the tool's questions by
// position. A text that does not parse is reported under the name of the option.
std::vector<cadhost::CoordinatePick> ParsePicks(const std::vector<std::string>& texts) {
  std::vector<cadhost::CoordinatePick> picks;
  for (const std::string& text : texts) {
    try {
      picks.push_back(cadhost::ParseCoordinatePick(text));
    } catch (const std::exception& e) {
      throw CLI::ValidationError("--pick", e.what());
    }
  }
  return picks;
}

void RunSheetTool(const SheetTool& tool, const SheetToolOptions& options) {
  // Parsed before the session is opened, so a mistyped pick is refused before the drawing is read.
  const std::vector<cadhost::CoordinatePick> answers = ParsePicks(options.picks);
  CountedSession session(options.db, options.drawing, options.drop_unreadable, tool.activity);
  // Set before the tool runs, so that it works on the named block; without --block the workspace
  // keeps the block it has.
  if (!options.block.empty()) session.workspace->SetCurrentBlock(options.block);
  cadhost::CoordinatePicks picks(session.host, answers);
  // The host is given a pointer to a local object, so it is detached again as soon as the tool
  // returns.
  session.host.SetPickProvider(&picks);
  const bool changed = tool.run(*session.workspace);
  session.host.SetPickProvider(nullptr);
  // With five answers given and three asked for, this reads "2 of the --pick answers were not
  // asked for (the tool asked 3)". It stays empty when the answers were used up.
  const std::string unused = picks.Unused() == 0 ? ""
                                                 : std::to_string(picks.Unused()) +
                                                       " of the --pick answers were not asked for (the tool asked " +
                                                       std::to_string(picks.Prompts().size()) + ")";
  // A tool that did nothing is an error, so a script does not take it for success. Leftover
  // answers are mentioned too, as they may explain why.
  if (!changed) {
    throw std::runtime_error(std::string("sheet ") + tool.name + ": nothing was changed" +
                             (unused.empty() ? "" : "; " + unused));
  }
  // Leftover answers suggest that the picks and the tool's questions got out of step, so even a
  // reported change is given up here, before SaveAndReport.
  if (!unused.empty()) throw std::runtime_error(unused + "; nothing was changed");
  // The sheet list follows the outlines at once (the sketch run would
  // rebuild it from them anyway), so that "kroki sheets" shows the result.
  sheets::RebuildSheetTable(*session.workspace);
  session.SaveAndReport(options.drawing, tool.name);
}

// The read-only session holds the project lock shared and keeps no undo step. The name of the file
// comes from the export itself, so it is printed as returned.
void RunExport(const SheetToolOptions& options) {
  Session session(options.db, options.drawing, app::DatabaseAccess::kReadOnly);
  if (!options.block.empty()) session.workspace->SetCurrentBlock(options.block);
  const std::string file = sheets::btnKaydetClick(*session.workspace);
  std::cout << "Wrote " << file << "\n";
}

// with_picks also decides on --drop-unreadable, because the editing tools save over the drawing
// and the export does not.
void AddToolOptions(CLI::App* command, SheetToolOptions& options, bool with_picks) {
  command->add_option("DRAWING", options.drawing, "Project drawing (.ncz or .dxf)")->required();
  AddDbFlagOptions(command, options.db);
  if (with_picks) {
    command->add_option("--pick", options.picks,
                        "A pick, in the order the tool asks: X,Y (northing, easting) picks the point, or the object "
                        "under it; \"end\" closes a pick of several objects; a missing pick cancels");
    AddDropUnreadableOption(command, options.drop_unreadable);
  }
  command->add_option("--block", options.block, "The current block (the sheet export names its file after it)");
}

// circle and at stay text until RunFolio splits them into numbers. The defaults of ratio and
// number are repeated in the help texts in AddSheetCommands and must be changed together with
// them.
struct FolioOptions {
  DbOptions db;
  std::string sketch;
  std::string circle;
  std::string at;
  int ratio = 3;
  int number = 1;
  std::string block;
  bool pdf = false;
};

// "X,Y" or "X,Y,R" of the folio options, locale-free.
std::vector<double> Numbers(const std::string& text, std::size_t count, const char* option) {
  std::vector<double> numbers;
  std::size_t start = 0;
  while (start <= text.size()) {
    // find() gives npos after the last comma, so min() makes the end of the text the end of the
    // piece. For "10,20" the pieces are 0 to 2 and 3 to 5; start then becomes 6, past the length
    // of 5, and the loop ends.
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::optional<double> value = host::ParseDouble(std::string_view(text).substr(start, comma - start));
    if (!value) break;
    numbers.push_back(*value);
    start = comma + 1;
  }
  if (numbers.size() != count) {
    // count only selects the form shown in the message, and option names the argument at fault,
    // --circle or --at.
    throw CLI::ValidationError(option,
                               "expected " + std::string(count == 3 ? "X,Y,R" : "X,Y") + ", found \"" + text + "\"");
  }
  return numbers;
}

// The block of a sketch file named as the sketch run names them:
// "101_3.ncz" is sheet 3 of block 101.
std::string BlockOfSketchFile(const std::string& sketch) {
  const std::string stem = std::filesystem::path(sketch).stem().string();
  // Cuts at the first underscore. Without one, find() gives npos and substr() keeps the whole
  // stem, so "101.ncz" gives "101".
  return stem.substr(0, stem.find('_'));
}

// The numbers are checked before the session is opened, so a bad argument leaves the sketch unread
// and unchanged.
void RunFolio(const FolioOptions& options) {
  const std::vector<double> circle = Numbers(options.circle, 3, "--circle");
  const std::vector<double> at = Numbers(options.at, 2, "--at");
  // Written as a negated comparison so that NaN is refused as well; "<= 0.0" would let it through.
  if (!(circle[2] > 0.0)) throw CLI::ValidationError("--circle", "the radius must be greater than 0");
  if (options.ratio < 1) throw CLI::ValidationError("--ratio", "the enlargement must be a whole number from 1");
  // The sketch is not the project: the project database only lends its
  // settings and roles, read-only.
  Session session(options.db, options.sketch, app::DatabaseAccess::kReadOnly, true);
  sketch::FolioPlan plan;
  plan.centre = host::HostCoord(circle[0], circle[1]);
  plan.radius = circle[2];
  plan.place = host::HostCoord(at[0], at[1]);
  plan.ratio = options.ratio;
  plan.number = std::to_string(options.number);
  plan.block = options.block.empty() ? BlockOfSketchFile(options.sketch) : options.block;
  const sketch::FolioResult result = sketch::DrawFolio(*session.workspace, plan);
  // Saved before the PDF is made, so a failure while rendering does not lose the folio.
  session.host.SaveDrawingAs(options.sketch);
  std::cout << "Folio " << plan.number << ": " << result.copied << " objects copied " << options.ratio
            << " times enlarged, " << result.named << " point names; saved " << options.sketch << "\n";
  if (options.pdf) {
    // The sketch's PDF beside it, on the sketch paper, as the sketch run
    // writes it.
    cadhost::render::RenderOptions paper;
    paper.window = sketch::SketchPaper(session.workspace->Profile());
    // The page gets as many millimetres as the window is wide, so a window of width 420 gives a
    // 420 mm page. Without a window the default page width stays.
    if (paper.window) paper.page_width_mm = paper.window->Width();
    // Only the extension changes: "101_3.ncz" gives "101_3.pdf" in the same folder.
    const std::string pdf = std::filesystem::path(options.sketch).replace_extension(".pdf").string();
    cadhost::render::RenderDrawing(session.host.Active(), pdf, paper);
    std::cout << "Wrote " << pdf << "\n";
  }
}

}  // namespace

void AddSheetCommands(CLI::App& program) {
  CLI::App* sheet = program.add_subcommand(
      "sheet", "Edit the sheets by hand: the tools of the window's sheet buttons, with the picks given as points");
  // A bare "kroki sheet" is refused; one tool must be named.
  sheet->require_subcommand(1);
  for (const SheetTool& tool : kSheetTools) {
    auto options = std::make_shared<SheetToolOptions>();
    CLI::App* command = sheet->add_subcommand(tool.name, tool.help);
    AddToolOptions(command, *options, true);
    // Only "take" is given --yes and --no here; for the other tools both stay false.
    if (std::string(tool.name) == "take") AddAnswerOptions(command, options->db);
    // The options are shared with the callback, which keeps them alive until it runs, while tool
    // refers to a row of the static table.
    command->callback([options, &tool] { RunSheetTool(tool, *options); });
  }
  auto export_options = std::make_shared<SheetToolOptions>();
  CLI::App* exported = sheet->add_subcommand(
      "export",
      "\"Kaydet\": write the sheet outlines as a drawing of their own beside the drawing (BLOCK_Bn_.NCZ), named "
      "after their keys on layer 0; the project is not changed");
  AddToolOptions(exported, *export_options, false);
  exported->callback([export_options] { RunExport(*export_options); });

  auto folio_options = std::make_shared<FolioOptions>();
  CLI::App* folio = program.add_subcommand(
      "folio",
      "\"Folyo Aç\": draw an enlarged copy of the part of a sketch inside a circle beside it, framed, "
      "labelled FOLYO-n and with its points named");
  folio->add_option("SKETCH", folio_options->sketch, "Sketch drawing (.ncz), saved in place")->required();
  AddDbFlagOptions(folio, folio_options->db, "Project database file (its settings and layer roles)");
  folio->add_option("--circle", folio_options->circle, "X,Y,R: the centre (northing, easting) and radius of the circle")
      ->required();
  folio->add_option("--at", folio_options->at, "X,Y: where the centre of the enlarged copy goes")->required();
  folio->add_option("--ratio", folio_options->ratio, "Enlargement, a whole number (default 3)");
  folio->add_option("--number", folio_options->number, "Folio number, in its label FOLYO-n (default 1)");
  folio->add_option("--block", folio_options->block,
                    "Block the folio's points are named for (default: from the sketch's file name, 101_3.ncz: 101)");
  folio->add_flag("--pdf", folio_options->pdf, "Write the sketch's PDF beside it again, with the folio");
  folio->callback([folio_options] { RunFolio(*folio_options); });
}

}  // namespace kroki::cli
