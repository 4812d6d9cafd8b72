// "Kroki Oluştur": one measurement sketch per sheet of the ticked blocks.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/workspace.h"
#include "db/profile.h"
#include "host/host_app.h"
#include "host/world_type.h"
#include "sketch/sketch_mode.h"

namespace kroki::sketch {

// How far a run has come: reported once for every block, when it ends.
struct BlockProgress {
  std::string block;
  int done = 0;     // sketches of the block written
  int skipped = 0;  // sheets of the block left out, each with its log line or error box
  int total = 0;    // sheets of the block in the range; a block that failed has done + skipped below it
  std::chrono::steady_clock::duration elapsed{};  // since the run began
};

struct SketchRunOptions {
  // The template drawing; nothing: the profile's Kroki_Sablon as it stands.
  std::optional<std::string> template_path;
  // The text every sketch file name begins with (a folder with its
  // trailing separator); nothing: the profile's Kayit_yeri as it stands.
  std::optional<std::string> output_prefix;
  // The file of the project drawing, when it has one. No sketch is written
  // over it, nor over the template or the project database.
  std::string project_drawing;
  // How many blocks are built at once, each by a worker of its own on a
  // copy of the project (0: one per core). The sketches, the log and what
  // the run leaves in the project are the same whatever the number.
  int jobs = 1;
  std::function<void(const BlockProgress&)> progress;
  // Called with the file of every sketch as soon as it is saved and
  // closed (e.g. to render it while the next one is built), and with the
  // sketch as saved when the host can share it (nothing changes it any
  // more).
  std::function<void(const std::string& file, const std::shared_ptr<const host::HostDrawing>& sketch)> saved;
  // Called in the order of the result's files (block by block, sheet by
  // sheet) with each sketch written, as soon as that order is settled (at
  // once on one thread; on workers when the block's turn comes), and with
  // the sketch as saved when the host shares it (e.g. to draw the sketch
  // book while the run goes on).
  std::function<void(const std::string& file, const std::shared_ptr<const host::HostDrawing>& sketch)> written;
};

struct SketchRunResult {
  std::vector<std::string> files;  // every sketch written, in the order written
  int failed_blocks = 0;
  bool stopped = false;  // the user asked to stop before the last sheet
};

// The sketch run on the active (project) drawing: rebuilds the sheet table
// from the outlines, warns of giscodes listed twice, and for every ticked
// block of the checklist (renumbered first when cxClearBolme is set) builds
// the sketch of every sheet whose sequence lies in MinKrk..MaxKrk: in the
// fit mode the sheet's surroundings are moved, scaled and turned onto the
// template; with KoorOlcekKoru the template is moved onto the sheet. Each
// sketch is saved as the output prefix + giscode + ".ncz" and closed.
//
// A sheet of its own fault costs that sheet alone and is logged with the
// reason: a key that cannot be a file name (logged once, before the
// blocks), an outline that is no area or lies beyond the coordinates the
// polygon work can hold, a sketch file that would replace the project
// drawing, the template or the database, a sheet row without an outline.
// Two sheets of a block with one key would write one file: that is an
// error box of the block, and neither sketch is written.
//
// Before any sketch: throws SketchError when the template cannot be opened
// or the output folder is missing or not writable. Afterwards a failing
// block shows its error box and the run goes on with the next block; a
// sketch that failed before it was saved is closed unsaved, so the
// project drawing is active again.
SketchRunResult btnKrokiClick(app::Workspace& workspace, const SketchRunOptions& options = {});

// The folder the sketches go to for an output prefix: the prefix itself
// when it ends with a separator, else the folder it lies in ("C:/Kroki"
// gives files C:/Kroki105_2.ncz in C:/).
std::string OutputFolderOf(const std::string& output_prefix);

// The template's sheet, which a sketch's PDF shows at its true size (one
// template unit a millimetre): from the profile's Sablon corners; none in
// the keep-coordinates mode, whose sketches are shown whole.
std::optional<host::HostWorldType> SketchPaper(const db::Profile& profile);

// The file of the sketch book of a run from the window: in the sketch
// folder.
std::string SketchBookFile(const std::string& output_prefix);

}  // namespace kroki::sketch
