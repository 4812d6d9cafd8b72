/*
 * Registers four commands with the command-line parser and carries them out: three on the
 * neighbour-name list and one on the sketch files of a profile's output folder. The parser fills
 * an options object and then calls the matching Run function, which opens the project database and
 * prints its result to standard output. The neighbour commands take the project lock before
 * opening the database. Failures leave as exceptions, so a summary line is printed only after the
 * work has succeeded.
 */
#include "cli/neighbour_commands.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "cadhost/render/render.h"
#include "cli/session.h"
#include "db/neighbour_names.h"
#include "db/profile.h"
#include "gis/neighbour_names.h"
#include "host/numbers.h"
#include "sketch/sketch_list.h"
#include "sketch/sketch_run.h"

namespace kroki::cli {
namespace {

// "Komşu Adı Excelden Al": the workbook is read and checked whole before
// the project is touched; then the list is replaced in one transaction.
void RunNeighboursImport(const DbOptions& options, const std::string& file) {
  // Declared before the database, so it is destroyed after it: the project stays locked until the
  // connection has closed.
  const db::ProjectLock lock = LockProject(options.database, "given its neighbour names");
  std::unique_ptr<db::Database> database = OpenProjectForWriting(options);
  int count = 0;
  try {
    count = gis::ImportNeighbourNames(*database, file);
  } catch (const std::bad_alloc&) {
    // Passed on unchanged, because building the longer message below would itself need memory.
    throw;
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string(e.what()) + "; the neighbour-name list was not changed");
  }
  std::cout << gis::kNamesLoaded << " (" << count << (count == 1 ? " name" : " names") << ")\n";
}

// "Komşu Adlarını Temizle".
void RunNeighboursClear(const DbOptions& options) {
  const db::ProjectLock lock = LockProject(options.database, "cleared of its neighbour names");
  std::unique_ptr<db::Database> database = OpenProjectForWriting(options);
  // An already empty list is no error; it prints "Deleted 0 neighbour names".
  const int count = db::ClearNeighbourNames(*database);
  std::cout << "Deleted " << count << (count == 1 ? " neighbour name" : " neighbour names") << "\n";
}

void RunNeighboursList(const DbOptions& options) {
  const db::ProjectLock lock = LockProject(options.database, "");
  std::unique_ptr<db::Database> database = OpenProjectForReading(options);
  for (const db::NeighbourName& row : db::LoadNeighbourNames(*database)) {
    std::cout << row.name << "\t" << row.report_name << "\n";
  }
}

struct SketchesOptions {
  DbOptions db;
  std::string prefix;
  std::string book;
};

// Sheet order of sketch names "<block>_<sheet>.ncz": blocks and sheets by
// number where they are numbers, by text otherwise.
bool InSheetOrder(const std::string& a, const std::string& b) {
  // "101_2.ncz" gives (101, "101", 2, "2") and so comes before "101_10.ncz", which plain text
  // order would put first. A part that is no number counts as -1, so "A_1.ncz" comes before every
  // numbered block.
  const auto key = [](const std::string& name) {
    const std::string stem = std::filesystem::path(name).stem().string();
    const std::size_t underscore = stem.find('_');
    const std::string block = stem.substr(0, underscore);
    // Only the first underscore splits the name. Without one, the whole stem is the block and the
    // sheet is empty, so "101.ncz" sorts before "101_1.ncz".
    const std::string sheet = underscore == std::string::npos ? "" : stem.substr(underscore + 1);
    const auto number = [](const std::string& text) {
      // At most 17 digits are converted, which always fit a long long, so std::stoll cannot throw
      // in the middle of a sort. Longer runs of digits are compared as text.
      return !text.empty() && text.size() < 18 && std::all_of(text.begin(), text.end(), host::IsAsciiDigit)
                 ? std::stoll(text)
                 : -1LL;
    };
    // Each text follows its number to break ties: "07" and "7" are both 7, and the text then puts
    // "07" first.
    return std::make_tuple(number(block), block, number(sheet), sheet);
  };
  return key(a) < key(b);
}

// "Kroki Listesi": the sketch files of the profile's output folder.
void RunSketches(const SketchesOptions& options) {
  std::unique_ptr<db::Database> database = OpenProjectForReading(options.db);
  const std::int64_t id = db::ChooseProfile(*database, options.db.Profile());
  const std::string output = BesideDatabase(db::Profile::Load(*database, id).KayitYeri(), options.db.database);
  const std::string folder = sketch::OutputFolderOf(output);
  // With an error code the check does not throw; a path that cannot be examined gets the same
  // message as a missing folder.
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    throw std::runtime_error(folder + ": the output folder of the sketches (Kayit_yeri) does not exist");
  }
  std::vector<std::string> names = sketch::ListSketchFiles(folder, options.prefix);
  for (const std::string& name : names) std::cout << name << "\n";
  // Without a book an empty listing is a normal result; with one it is an error, raised before
  // anything is rendered.
  if (options.book.empty()) return;
  if (names.empty()) throw std::runtime_error(folder + ": no sketch to put into the book");
  // The names were printed above in the order they were listed; only the book's pages follow sheet
  // order.
  std::stable_sort(names.begin(), names.end(), InSheetOrder);
  std::vector<std::string> files;
  for (const std::string& name : names) files.push_back((std::filesystem::path(folder) / name).string());
  cadhost::render::RenderOptions paper;
  paper.window = sketch::SketchPaper(db::Profile::Load(*database, id));
  // The window's width is taken as millimetres of paper; without a window the renderer's default
  // page width stays.
  if (paper.window) paper.page_width_mm = paper.window->Width();
  cadhost::render::RenderPdfBook(files, options.book, paper);
  std::cout << "Wrote " << options.book << " (" << files.size() << " pages)\n";
}

}  // namespace

void AddNeighbourCommands(CLI::App& program) {
  CLI::App* neighbours =
      program.add_subcommand("neighbours", "The neighbour-name list (tblListeKomsuAd): import, clear or list it");
  // Exactly one of import, clear and list must be given; "neighbours" alone is a usage error.
  neighbours->require_subcommand(1);
  {
    // The parser keeps references to these fields and fills them after this function has returned.
    // The callback's copy of the shared pointer keeps them alive until then, so it must capture by
    // value.
    auto options = std::make_shared<DbOptions>();
    auto file = std::make_shared<std::string>();
    CLI::App* import_command = neighbours->add_subcommand(
        "import",
        "Replace the list by the columns \"Komşu Adı\" and \"Komşu Kroki Adı\" of a workbook's first sheet "
        "(.xls, .xlsx or .ods; \"Komşu Adı Excelden Al\")");
    AddDatabaseOptions(import_command, *options, false);
    import_command->add_option("FILE", *file, "Workbook (.xls, .xlsx or .ods)")->required();
    import_command->callback([options, file] { RunNeighboursImport(*options, *file); });
  }
  {
    auto options = std::make_shared<DbOptions>();
    CLI::App* clear = neighbours->add_subcommand("clear", "Delete every row of the list (\"Komşu Adlarını Temizle\")");
    AddDatabaseOptions(clear, *options, false);
    clear->callback([options] { RunNeighboursClear(*options); });
  }
  {
    auto options = std::make_shared<DbOptions>();
    CLI::App* list = neighbours->add_subcommand(
        "list", "Print the list: name and report name, tab-separated, one pair per line, in row order");
    AddDatabaseOptions(list, *options, false);
    list->callback([options] { RunNeighboursList(*options); });
  }
  {
    auto options = std::make_shared<SketchesOptions>();
    CLI::App* sketches = program.add_subcommand(
        "sketches", "List the sketch files (.ncz) of the profile's output folder, one per line (\"Kroki Listesi\")");
    // True here, unlike for the neighbour commands, as RunSketches goes on to ask these options
    // for a profile.
    AddDatabaseOptions(sketches, options->db, true);
    sketches->add_option("--prefix", options->prefix,
                         "Only the files whose name begins with this text (compared without regard to case)");
    sketches->add_option("--book", options->book,
                         "Also write the listed sketches as one PDF, in sheet order (as a sketch run's --book)");
    sketches->callback([options] { RunSketches(*options); });
  }
}

}  // namespace kroki::cli
