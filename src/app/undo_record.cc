#include "app/undo_record.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "host/atomic_file.h"

namespace kroki::app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUndoSide = "geri";
constexpr const char* kRedoSide = "ileri";
constexpr const char* kDatabaseCopy = "proje.kdb";
constexpr const char* kDrawingCopy = "cizim";
constexpr const char* kAbout = "adim.txt";

std::string NowText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%d.%m.%Y %H:%M:%S", &local);
  return text;
}

bool IsStepName(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path.string() + ": cannot be read");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fs::path DrawingCopy(const fs::path& step, const std::string& drawing) {
  return step / (std::string(kDrawingCopy) + fs::path(drawing).extension().string());
}

// The size and a hash of a file's content: what the kept drawing must
// still hold when it is put back (a write in place into the drawing's
// file changes its second name too). FNV-1a, the same on every build.
std::string ContentStamp(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char text[48];
  std::snprintf(text, sizeof text, "%zu %016llx", bytes.size(), static_cast<unsigned long long>(hash));
  return text;
}

// The database is named relative to the drawing's folder, so that a
// project moved or copied whole keeps its record.
UndoStep ReadStep(const fs::path& folder, const fs::path& drawing_folder) {
  UndoStep step;
  step.folder = folder;
  std::ifstream about(folder / kAbout);
  std::getline(about, step.caption);
  std::getline(about, step.time);
  std::getline(about, step.database);
  std::getline(about, step.drawing_stamp);
  if (!step.database.empty() && fs::path(step.database).is_relative()) {
    step.database = (drawing_folder / step.database).lexically_normal().string();
  }
  return step;
}

}  // namespace

UndoRecord::UndoRecord(const std::string& drawing)
    : drawing_(fs::absolute(drawing).string()), folder_(FolderOf(drawing)) {}

fs::path UndoRecord::FolderOf(const std::string& drawing) {
  fs::path path = fs::absolute(drawing);
  path += ".geri";
  return path;
}

fs::path UndoRecord::Side(bool undo) const { return folder_ / (undo ? kUndoSide : kRedoSide); }

std::vector<fs::path> UndoRecord::Steps(bool undo) const {
  std::vector<fs::path> steps;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(Side(undo), error)) {
    if (entry.is_directory(error) && IsStepName(entry.path().filename().string())) steps.push_back(entry.path());
  }
  std::sort(steps.begin(), steps.end());
  return steps;
}

fs::path UndoRecord::Keep(bool undo, const std::string& caption, db::Database& database,
                          const std::string& password) const {
  // Numbered after every step of both sides, so that the newest is last.
  unsigned long next = 1;
  for (const bool side : {true, false}) {
    for (const fs::path& step : Steps(side)) next = std::max(next, std::stoul(step.filename().string()) + 1);
  }
  char name[16];
  std::snprintf(name, sizeof name, "%06lu", next);
  const fs::path step = Side(undo) / name;
  // Written under another name first: a step cut short is never listed.
  const fs::path partial = Side(undo) / (std::string(name) + ".yarim");
  fs::remove_all(partial);
  fs::create_directories(partial);
  try {
    // Every save writes a new file under the drawing's name (and never
    // appends to a file of several names), so a second name keeps what the
    // file holds now at no cost; a copy where names cannot be linked.
    std::error_code linked;
    fs::create_hard_link(drawing_, DrawingCopy(partial, drawing_), linked);
    if (linked) fs::copy_file(drawing_, DrawingCopy(partial, drawing_));
    {
      db::Database copy((partial / kDatabaseCopy).string(), password, db::OpenMode::kCreate);
      db::CopyDatabase(database, copy);
    }
    std::ofstream about(partial / kAbout, std::ios::binary);
    about << caption << '\n'
          << NowText() << '\n'
          << fs::proximate(fs::absolute(database.Path()), fs::path(drawing_).parent_path()).string() << '\n'
          << ContentStamp(ReadBytes(DrawingCopy(partial, drawing_))) << '\n';
    about.close();
    if (!about) throw std::runtime_error((partial / kAbout).string() + ": cannot be written");
    fs::rename(partial, step);
  } catch (const std::exception& e) {
    std::error_code ignored;
    fs::remove_all(partial, ignored);
    throw std::runtime_error("the project cannot be kept for undo in " + folder_.string() + ": " + e.what() +
                             "; nothing was changed");
  }
  return step;
}

void UndoRecord::Prune(bool undo) const {
  std::vector<fs::path> steps = Steps(undo);
  for (std::size_t i = 0; i + kLevels < steps.size(); ++i) fs::remove_all(steps[i]);
}

void UndoRecord::Record(const std::string& caption, db::Database& database, const std::string& password) {
  Keep(true, caption, database, password);
  // A new command makes what was undone before it impossible to redo.
  fs::remove_all(Side(false));
  Prune(true);
}

void UndoRecord::DropLast() {
  const std::vector<fs::path> steps = Steps(true);
  if (!steps.empty()) fs::remove_all(steps.back());
}

std::optional<UndoStep> UndoRecord::NextUndo() const {
  const std::vector<fs::path> steps = Steps(true);
  if (steps.empty()) return std::nullopt;
  return ReadStep(steps.back(), fs::path(drawing_).parent_path());
}

std::optional<UndoStep> UndoRecord::NextRedo() const {
  const std::vector<fs::path> steps = Steps(false);
  if (steps.empty()) return std::nullopt;
  return ReadStep(steps.back(), fs::path(drawing_).parent_path());
}

std::optional<UndoStep> UndoRecord::Undo(db::Database& database, const std::string& password) {
  return GoBack(true, database, password);
}

std::optional<UndoStep> UndoRecord::Redo(db::Database& database, const std::string& password) {
  return GoBack(false, database, password);
}

std::optional<UndoStep> UndoRecord::GoBack(bool undo, db::Database& database, const std::string& password) {
  const std::optional<UndoStep> step = undo ? NextUndo() : NextRedo();
  if (!step) return std::nullopt;
  // The kept drawing is a second name of the file as it was: a program
  // that wrote into the drawing's file in place, instead of replacing it,
  // changed it too, and it is no longer the drawing that went with the
  // kept database.
  const fs::path kept_drawing = DrawingCopy(step->folder, drawing_);
  const std::string drawing = ReadBytes(kept_drawing);
  if (ContentStamp(drawing) != step->drawing_stamp) {
    throw std::runtime_error(kept_drawing.string() + ": the kept drawing was changed since (a program wrote into " +
                             drawing_ + " in place); it cannot be put back, and nothing was changed");
  }
  // The present, so that the other side can come back to it.
  const fs::path present = Keep(!undo, step->caption, database, password);
  try {
    {
      db::Database kept((step->folder / kDatabaseCopy).string(), password, db::OpenMode::kReadOnly);
      db::CopyDatabase(kept, database);
    }
    try {
      host::AtomicFile file(drawing_);
      file.Write(drawing);
      file.Commit();
    } catch (...) {
      db::Database now((present / kDatabaseCopy).string(), password, db::OpenMode::kReadOnly);
      db::CopyDatabase(now, database);
      throw;
    }
  } catch (...) {
    std::error_code ignored;
    fs::remove_all(present, ignored);
    throw;
  }
  fs::remove_all(step->folder);
  Prune(!undo);
  return step;
}

}  // namespace kroki::app
