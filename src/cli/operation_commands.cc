#include "cli/operation_commands.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/undo_record.h"
#include "cadhost/files.h"
#include "cadhost/render/render.h"
#include "cadhost/render/render_queue.h"
#include "cli/counted_session.h"
#include "cli/reported_failure.h"
#include "cli/session.h"
#include "db/names.h"
#include "db/profile.h"
#include "db/project.h"
#include "db/queries.h"
#include "gis/gis_error.h"
#include "gis/national_grid.h"
#include "host/numbers.h"
#include "reading/read_drawing.h"
#include "sheets/division.h"
#include "sheets/renumber.h"
#include "sketch/default_template.h"
#include "sketch/merge_sketches.h"
#include "sketch/sketch_names.h"
#include "sketch/sketch_run.h"

namespace kroki::cli {
namespace {

struct DrawingOptions {
  DbOptions db;
  std::string drawing;
  std::string crs;  // read: the zone of the national grid to record
  bool no_save = false;
  bool drop_unreadable = false;  // save even when the reader left objects out
};

// DRAWING --db DB [--profile ID] [--password-file F]
void AddDrawingAndDatabase(CLI::App* command, DrawingOptions& options) {
  command->add_option("DRAWING", options.drawing, "Drawing (.ncz or .dxf)")->required();
  AddDbFlagOptions(command, options.db);
  AddDropUnreadableOption(command, options.drop_unreadable);
}

void RunRead(const DrawingOptions& options) {
  std::optional<int> epsg;
  if (!options.crs.empty()) epsg = ZoneOfDrawing(options.crs, options.drawing);
  Session session(options.db, options.drawing, app::DatabaseAccess::kReadWrite,
                  !options.no_save && !options.drop_unreadable, "read into its database");
  // A zone the project does not know yet may come from the drawing's .prj.
  if (!epsg && !db::ProjectCrs(session.workspace->Database())) epsg = ZoneOfDrawing("", options.drawing);
  // The read clears the class of lines in the drawing and fills the
  // database from it; both are kept together or not at all.
  db::Transaction until_saved(session.workspace->Database());
  const reading::ReadSummary summary = reading::ReadDrawing(*session.workspace);
  // Recorded once, so that the export needs no --crs after that.
  if (epsg) db::SetProjectCrs(session.workspace->Database(), *epsg);
  std::cout << summary.blocks << " blocks, " << summary.parcels << " parcels, " << summary.buildings << " buildings, "
            << summary.overlaps << " building overlaps, " << summary.neighbour_names << " new neighbour names, "
            << summary.failed_objects + session.read_problems << " faulty objects\n";
  if (summary.DrawingChanged() && !options.no_save) {
    SaveDrawingThenCommit(session.host, options.drawing, until_saved, options.db.database);
    std::cout << "Saved " << options.drawing << " (" << summary.lines_cleared
              << " lines inside parcels lost their tag and class)\n";
  } else {
    until_saved.Commit();
  }
}

struct DivideOptions {
  DrawingOptions drawing;
  std::vector<std::string> blocks;
  bool all = false;
};

// The wanted blocks that the block list does not hold, joined by ", ".
std::string UnknownBlocks(const app::BlockChecklist& list, const std::vector<std::string>& wanted) {
  std::string unknown;
  for (const std::string& block : wanted) {
    bool found = false;
    for (const app::BlockItem& item : list.Items()) found = found || item.text == block;
    if (!found) unknown += (unknown.empty() ? "" : ", ") + block;
  }
  return unknown;
}

// An unknown block number is a bad argument (exit code 2).
void RequireBlocks(const app::BlockChecklist& list, const std::vector<std::string>& wanted) {
  const std::string unknown = UnknownBlocks(list, wanted);
  if (!unknown.empty()) throw CLI::ValidationError("--blocks", "no such block in the drawing: " + unknown);
}

void PrintSheets(db::Database& database) {
  db::Statement sheets = db::QuKume(database);
  while (sheets.Step()) {
    std::cout << sheets.Text("Adi") << '\t' << sheets.Text("giscode") << '\t' << sheets.Text("ADA") << '\t'
              << (sheets.IsNull("SIRA") ? std::string() : std::to_string(sheets.Int("SIRA"))) << '\n';
  }
}

void RunDivide(const DivideOptions& options) {
  if (!options.all && options.blocks.empty()) throw CLI::ValidationError("divide", "give --blocks or --all");
  CountedSession session(options.drawing.db, options.drawing.drawing, options.drawing.drop_unreadable, "divided");
  app::BlockChecklist& list = session.workspace->adalistbox();
  if (options.all) {
    list.CheckAll(true);
  } else {
    RequireBlocks(list, options.blocks);
    list.Check(options.blocks, true);
  }
  sheets::btnAdabolClick(*session.workspace);
  session.SaveAndReport(options.drawing.drawing, "the division");
}

void RunRenumber(const DrawingOptions& options, const std::string& block) {
  CountedSession session(options.db, options.drawing, options.drop_unreadable, "renumbered");
  RequireBlocks(session.workspace->adalistbox(), {block});
  sheets::RenumberSheets(*session.workspace, block);
  session.SaveAndReport(options.drawing, "the renumbering");
}

struct SketchOptions {
  DrawingOptions drawing;
  std::vector<std::string> blocks;
  bool all = false;
  std::string range;
  bool renumber = false;
  bool no_edit = false;
  int jobs = 0;
  std::string out;
  bool pdf = false;
  std::string book;
};

// "MIN-MAX" of sheet sequence numbers.
app::WindowState ParseRange(const std::string& text, app::WindowState window) {
  const std::size_t dash = text.find('-');
  int first = 0;
  int last = 0;
  char rest = 0;
  if (dash == std::string::npos || std::sscanf(text.c_str(), "%d-%d%c", &first, &last, &rest) != 2 || first < 0 ||
      last < first) {
    throw CLI::ValidationError("--range", "expected MIN-MAX with 0 <= MIN <= MAX, found \"" + text + "\"");
  }
  window.MinKrk = first;
  window.MaxKrk = last;
  return window;
}

// Refuses a book that could not be written, before any sketch is built:
// one that is no PDF, or whose folder is missing or not writable.
void CheckBookFile(const std::string& book) {
  if (cadhost::FileExtension(book) != ".pdf") throw std::runtime_error(book + ": the sketch book must be a .pdf file");
  const std::filesystem::path parent = std::filesystem::path(book).parent_path();
  const std::string folder = parent.empty() ? "." : parent.string();
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    throw std::runtime_error(folder + ": the folder of the sketch book does not exist");
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    throw std::runtime_error(folder + ": the sketch book cannot be written into this folder (" + std::strerror(errno) +
                             ")");
  }
  if (std::filesystem::is_directory(book, error)) throw std::runtime_error(book + ": the sketch book is a folder");
}

// "101: 3/4 sheets (1 skipped), 0.4 s": the sketches a block wrote, of its
// sheets in the range. The seconds are formatted without the locale.
std::string ProgressLine(const sketch::BlockProgress& progress) {
  std::string line =
      progress.block + ": " + std::to_string(progress.done) + "/" + std::to_string(progress.total) + " sheets";
  if (progress.skipped > 0) line += " (" + std::to_string(progress.skipped) + " skipped)";
  return line + ", " + host::FormatFixed(std::chrono::duration<double>(progress.elapsed).count(), 1) + " s";
}

// The default template in a private folder of its own under the system's
// temporary folder, for one run of a project that has no template file
// yet: what "kroki template new" would write.
class BuiltInTemplate {
 public:
  BuiltInTemplate() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kroki-template-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error(std::string("the built-in sketch template cannot be written (") + std::strerror(errno) +
                               ")");
    }
    folder_ = pattern;
    path_ = (std::filesystem::path(folder_) / "kroki_sablon.ncz").string();
    try {
      cadhost::CadHost host;
      host.NewDocument();
      sketch::DrawDefaultTemplate(host);
      host.SaveDrawingAs(path_);
    } catch (...) {
      Remove();
      throw;
    }
  }
  ~BuiltInTemplate() { Remove(); }
  BuiltInTemplate(const BuiltInTemplate&) = delete;
  BuiltInTemplate& operator=(const BuiltInTemplate&) = delete;

  const std::string& Path() const { return path_; }

 private:
  void Remove() noexcept {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::string folder_;
  std::string path_;
};

void RunSketch(const SketchOptions& options) {
  if (!options.all && options.blocks.empty()) throw CLI::ValidationError("sketch", "give --blocks or --all");
  if (!options.book.empty()) CheckBookFile(options.book);
  CountedSession session(options.drawing.db, options.drawing.drawing, options.drawing.drop_unreadable,
                         "drawn into sketches");
  app::Workspace& workspace = *session.workspace;
  app::BlockChecklist& list = workspace.adalistbox();
  if (options.all) {
    list.CheckAll(true);
  } else {
    RequireBlocks(list, options.blocks);
    list.Check(options.blocks, true);
  }
  if (!options.range.empty()) workspace.Window() = ParseRange(options.range, workspace.Window());
  workspace.Window().cxClearBolme = options.renumber;
  workspace.Window().cbKrokiDuzenle = !options.no_edit;

  const std::string& database = options.drawing.db.database;
  sketch::SketchRunOptions run;
  run.jobs = options.jobs;
  run.project_drawing = options.drawing.drawing;
  run.template_path = BesideDatabase(workspace.Profile().KrokiSablon(), database);
  if (!options.out.empty()) {
    run.output_prefix = options.out.back() == '/' ? options.out : options.out + "/";
  } else {
    run.output_prefix = BesideDatabase(workspace.Profile().KayitYeri(), database);
  }
  // A new project's first run makes the template file and the sketch
  // folder it lacks. A template that cannot be written there is replaced
  // by the built-in one for this run; a folder that cannot be made stops
  // the run before the first sketch.
  std::optional<BuiltInTemplate> built_in;
  try {
    for (const std::string& line : sketch::MakeMissingSketchFiles(session.host, *run.template_path, "")) {
      std::cout << line << std::endl;
    }
  } catch (const std::exception& e) {
    built_in.emplace();
    std::cout << *run.template_path << ": the sketch template does not exist and cannot be written (" << e.what()
              << "); the built-in default template is used" << std::endl;
    run.template_path = built_in->Path();
  }
  try {
    for (const std::string& line : sketch::MakeMissingSketchFiles(session.host, "", *run.output_prefix)) {
      std::cout << line << std::endl;
    }
  } catch (const std::exception&) {
    // Said by the run, which checks the folder before the first sketch.
  }
  const db::Profile& profile = workspace.Profile();
  cadhost::render::RenderOptions paper;
  paper.window = sketch::SketchPaper(profile);
  if (paper.window) paper.page_width_mm = paper.window->Width();
  // The book is drawn while the run goes on, a page as soon as the
  // sketch's place in it is settled; with --pdf it is put together from
  // the sketches' PDFs. Made before the renders that hand it their PDFs.
  std::optional<cadhost::render::PdfBook> book;
  if (!options.book.empty()) {
    book.emplace(options.book, paper, options.pdf);
    run.written = [&book](const std::string& file, const std::shared_ptr<const host::HostDrawing>& sketch) {
      book->Add(file, std::dynamic_pointer_cast<const cadhost::Document>(sketch));
    };
  }
  // Each sketch is rendered on the other cores as soon as it is saved,
  // while the next one is built.
  std::optional<cadhost::render::RenderQueue> pdfs;
  if (options.pdf) {
    pdfs.emplace(paper);
    if (book)
      pdfs->KeepRendered([&book](const std::string& file, std::string pdf) { book->Supply(file, std::move(pdf)); });
    run.saved = [&pdfs](const std::string& file, const std::shared_ptr<const host::HostDrawing>& sketch) {
      pdfs->Add(file, std::filesystem::path(file).replace_extension(".pdf").string(),
                std::dynamic_pointer_cast<const cadhost::Document>(sketch));
    };
  }
  // A block's line says that its work is done: with --pdf, once its PDFs
  // are rendered too, with the time at that moment. Printed whole in one
  // write, as it may come from a render worker.
  run.progress = [&pdfs](const sketch::BlockProgress& progress) {
    if (!pdfs) {
      std::cerr << ProgressLine(progress) + '\n';
      return;
    }
    const auto reported = std::chrono::steady_clock::now();
    pdfs->AfterQueued([progress, reported] {
      sketch::BlockProgress rendered = progress;
      rendered.elapsed += std::chrono::steady_clock::now() - reported;
      std::cerr << ProgressLine(rendered) + '\n';
    });
  };
  const sketch::SketchRunResult result = sketch::btnKrokiClick(workspace, run);
  if (pdfs) {
    for (const std::string& failure : pdfs->Finish()) session.ui.Error(failure);
  }
  if (book) {
    const int pages = book->Finish();
    if (pages > 0) std::cout << "Wrote " << options.book << " (" << pages << " pages)\n";
  }
  std::cout << result.files.size() << " sketches written to " << sketch::OutputFolderOf(*run.output_prefix) << "\n";
  session.SaveAndReport(options.drawing.drawing, "the sketch run");
}

struct MergeOptions {
  DbOptions db;
  std::string out;
  bool pdf = false;
};

// The block list of the project as the window shows it (sorted as text),
// from the blocks that the last read put into the database.
std::vector<std::string> ProjectBlocks(db::Database& database) {
  db::Statement blocks = database.Prepare(std::string("SELECT DISTINCT adi FROM ") + db::table::kAda +
                                          " WHERE adi IS NOT NULL AND adi <> ''");
  std::vector<std::string> names;
  while (blocks.Step()) names.push_back(blocks.Text(0));
  app::BlockChecklist list;
  list.Fill(std::move(names));
  std::vector<std::string> sorted;
  for (const app::BlockItem& item : list.Items()) sorted.push_back(item.text);
  return sorted;
}

// "Tek Dosya Oluştur" without the window: every block of the project, the
// sketches of the output folder, the result beside them.
void RunMerge(const MergeOptions& options) {
  // The merge reads the project and writes into its sketch folder, which a
  // sketch run writes too: one at a time.
  db::ProjectLock lock = LockProject(options.db.database, "merging its sketches into one drawing");
  std::unique_ptr<db::Database> database = OpenProjectForReading(options.db);
  const db::Profile profile = db::Profile::Load(*database, db::ChooseProfile(*database, options.db.Profile()));
  sketch::MergeRequest request;
  if (!options.out.empty()) {
    request.output_prefix = options.out.back() == '/' ? options.out : options.out + "/";
  } else {
    request.output_prefix = BesideDatabase(profile.KayitYeri(), options.db.database);
  }
  request.neighbourhood = profile.Text("MAHALLE");
  request.blocks = ProjectBlocks(*database);
  database.reset();

  cadhost::CadHost host;
  CliUiPort ui{std::cout, std::cerr};
  sketch::MergeResult result;
  try {
    result = sketch::MergeSketches(host, ui, request);
  } catch (const std::exception& e) {
    std::cerr << "Hata:" << e.what() << std::endl;
    throw ReportedFailure();
  }
  if (result.base_created) {
    std::cout << "The merge base " << request.output_prefix << sketch::kMergeBase << " was missing; made it empty\n";
  }
  std::cout << result.sketches << " sketches of " << result.blocks << " blocks merged into " << result.file;
  if (result.skipped_objects > 0) std::cout << " (" << result.skipped_objects << " objects left out, listed above)";
  std::cout << "\n";
  if (options.pdf) {
    const std::string pdf = std::filesystem::path(result.file).replace_extension(".pdf").string();
    const std::unique_ptr<cadhost::Document> merged = cadhost::ReadDrawing(result.file);
    cadhost::render::RenderOptions page;
    // Every sketch at its true size (1 unit is 1 mm of paper): the page is
    // as wide as the widest row of sketches.
    const host::HostWorldType extent = merged->Extent();
    if (!extent.IsNull()) page.page_width_mm = std::max(420.0, extent.Width() * (1.0 + 2 * page.margin_fraction));
    cadhost::render::RenderDrawing(*merged, pdf, page);
    std::cout << "Wrote " << pdf << "\n";
  }
}

// kroki undo / kroki redo: the project as it was before the last command
// kept in the drawing's record (or before the last undo).
void RunUndo(const DrawingOptions& options, bool undo) {
  const char* what = undo ? "undo" : "redo";
  db::ProjectLock lock = LockProject(options.db.database, undo ? "undone" : "redone");
  app::UndoRecord record(options.drawing);
  const std::optional<app::UndoStep> next = undo ? record.NextUndo() : record.NextRedo();
  if (!next) throw std::runtime_error(options.drawing + ": nothing to " + what + "; nothing was changed");
  std::error_code error;
  if (!std::filesystem::equivalent(next->database, options.db.database, error)) {
    throw std::runtime_error(options.drawing + ": the step to " + what + " belongs to the project database " +
                             next->database + ", not " + options.db.database + "; nothing was changed");
  }
  std::unique_ptr<db::Database> database = OpenProjectForWriting(options.db);
  const app::Secret password = options.db.Password();
  const std::optional<app::UndoStep> done =
      undo ? record.Undo(*database, password.Reveal()) : record.Redo(*database, password.Reveal());
  std::cout << (undo ? "Undone: " : "Redone: ") << done->caption << " (kept " << done->time << "); " << options.drawing
            << " and " << options.db.database << " are as they were then\n";
  if (const std::optional<app::UndoStep> more = undo ? record.NextUndo() : record.NextRedo()) {
    std::cout << "Next to " << what << ": " << more->caption << " (" << more->time << ")\n";
  }
}

void RunSheets(const DbOptions& options) {
  std::unique_ptr<db::Database> database = OpenProjectForReading(options);
  PrintSheets(*database);
}

}  // namespace

void AddOperationCommands(CLI::App& program) {
  auto read_options = std::make_shared<DrawingOptions>();
  CLI::App* read = program.add_subcommand("read", "Read the drawing into the project database (\"Grafik oku\")");
  AddDrawingAndDatabase(read, *read_options);
  read->add_flag("--no-save", read_options->no_save, "Leave the drawing file as it is");
  read->add_option("--crs", read_options->crs,
                   "Zone of the national grid the drawing is in, EPSG:5253 to EPSG:5259, recorded in the project "
                   "(the export needs it; an import records it itself)");
  read->callback([read_options] { RunRead(*read_options); });

  auto divide_options = std::make_shared<DivideOptions>();
  CLI::App* divide =
      program.add_subcommand("divide", "Divide blocks into sheets (\"Ada Böl\") and save the drawing in place");
  AddDrawingAndDatabase(divide, divide_options->drawing);
  auto* blocks =
      divide->add_option("--blocks", divide_options->blocks, "Block numbers, comma-separated")->delimiter(',');
  auto* all = divide->add_flag("--all", divide_options->all, "Every block of the drawing");
  blocks->excludes(all);
  divide->callback([divide_options] { RunDivide(*divide_options); });

  auto renumber_options = std::make_shared<DrawingOptions>();
  auto renumber_block = std::make_shared<std::string>();
  CLI::App* renumber =
      program.add_subcommand("renumber", "Renumber the sheets of a block by their smallest parcel number");
  AddDrawingAndDatabase(renumber, *renumber_options);
  renumber->add_option("BLOCK", *renumber_block, "Block number")->required();
  renumber->callback([renumber_options, renumber_block] { RunRenumber(*renumber_options, *renumber_block); });

  auto sketch_options = std::make_shared<SketchOptions>();
  CLI::App* sketch = program.add_subcommand(
      "sketch", "Write one measurement sketch per sheet (\"Kroki Oluştur\") and save the drawing in place");
  AddDrawingAndDatabase(sketch, sketch_options->drawing);
  auto* sketch_blocks =
      sketch->add_option("--blocks", sketch_options->blocks, "Block numbers, comma-separated")->delimiter(',');
  auto* sketch_all = sketch->add_flag("--all", sketch_options->all, "Every block of the drawing");
  sketch_blocks->excludes(sketch_all);
  sketch->add_option("--range", sketch_options->range, "Sheet sequence numbers MIN-MAX (default 0-500)");
  sketch->add_flag("--renumber", sketch_options->renumber, "Renumber each block's sheets first");
  sketch->add_flag("--no-edit", sketch_options->no_edit,
                   "Leave out sketch editing (\"Kroki Düzenle\": point names, frontages, labels, notes)");
  sketch
      ->add_option("--jobs", sketch_options->jobs,
                   "Blocks built at once, each on a copy of the project (default: one per core); the sketches "
                   "and what the run leaves in the project are the same whatever the number")
      ->check(CLI::NonNegativeNumber);
  sketch->add_option("--out", sketch_options->out, "Folder of the sketches (default: the profile's Kayit_yeri)");
  sketch->add_flag("--pdf", sketch_options->pdf, "Also render every sketch to an A3 PDF beside it");
  sketch->add_option("--book", sketch_options->book, "Also write every sketch of the run as one PDF, in sheet order");
  sketch->callback([sketch_options] { RunSketch(*sketch_options); });

  auto merge_options = std::make_shared<MergeOptions>();
  CLI::App* merge = program.add_subcommand(
      "merge", "Lay every sketch of the project into one drawing, a row per block (\"Tek Dosya Oluştur\")");
  AddDatabaseOptions(merge, merge_options->db, true);
  merge->add_option("--out", merge_options->out, "Folder of the sketches (default: the profile's Kayit_yeri)");
  merge->add_flag("--pdf", merge_options->pdf, "Also render the merged drawing to one PDF beside it");
  merge->callback([merge_options] { RunMerge(*merge_options); });

  for (const bool undo : {true, false}) {
    auto undo_options = std::make_shared<DrawingOptions>();
    CLI::App* command = program.add_subcommand(
        undo ? "undo" : "redo",
        undo ? "Put the drawing and the database back as they were before the last command that changed them "
               "(up to 10 commands back)"
             : "Do again what the last undo took back");
    command->add_option("DRAWING", undo_options->drawing, "Drawing (.ncz or .dxf)")->required();
    command->add_option("--db", undo_options->db.database, "Project database file")->required();
    command->add_option("--password-file", undo_options->db.password_file,
                        "File whose first line is the database password (default: KROKI_DB_PASSWORD or the "
                        "db_password line of the configuration file)");
    command->callback([undo_options, undo] { RunUndo(*undo_options, undo); });
  }

  auto sheets_options = std::make_shared<DbOptions>();
  CLI::App* sheets = program.add_subcommand(
      "sheets", "List the sheets (quKume): name, key, block, sequence; tab-separated, one per line");
  AddDatabaseOptions(sheets, *sheets_options, false);
  sheets->callback([sheets_options] { RunSheets(*sheets_options); });
}

}  // namespace kroki::cli
