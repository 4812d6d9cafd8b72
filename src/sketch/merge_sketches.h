// "Tek Dosya Oluştur": every sketch of the project laid into one drawing,
// one row per block, one column per sketch, for an overview print.
#pragma once

#include <string>
#include <vector>

#include "app/ui_port.h"
#include "app/workspace.h"
#include "host/host_app.h"

namespace kroki::sketch {

// Where the sketches lie and where the merged drawing goes.
struct MergeRequest {
  // The text every sketch file name begins with (Kayit_yeri: a folder with
  // its trailing separator); the merge base is this + "temp/_TumKroki.ncz",
  // the result this + MAHALLE + "_TumKroki.ncz".
  std::string output_prefix;
  std::string neighbourhood;        // MAHALLE of the profile
  std::vector<std::string> blocks;  // the block list, in list order (row 0 first)
};

struct MergeResult {
  std::string file;          // the merged drawing
  int blocks = 0;            // rows laid out
  int sketches = 0;          // sketches merged
  int skipped_objects = 0;   // objects logged and left out
  bool base_created = false; // the merge base was missing and was made empty
};

// The layout of the merged drawing, in the units of the sketch template
// (millimetres): every sketch was drawn around the template's lower-left
// corner, the reference point.
inline constexpr double kMergeReferenceX = 958.036;
inline constexpr double kMergeReferenceY = 1000.0;
inline constexpr double kMergeRowStep = 300.0;     // along X, per block
inline constexpr double kMergeColumnStep = 420.0;  // along Y, per sketch
inline constexpr double kMergeHeadingX = 1100.0;   // + row offset
inline constexpr double kMergeHeadingY = 850.0;
inline constexpr double kMergeHeadingHeight = 100.0;
inline constexpr const char* kMergedSuffix = "_TumKroki.ncz";
inline constexpr const char* kMergeBase = "temp/_TumKroki.ncz";

// The result's file name, MAHALLE + "_TumKroki.ncz". Throws SketchError
// when MAHALLE would take the file out of the output folder or make a name
// no folder can hold: a path separator ('/' or '\'), "..", or a control
// character.
std::string MergedFileName(const std::string& neighbourhood);

// The sketch files of the output folder that belong to the list prefix:
// regular files whose names begin with the output prefix's file part +
// list_prefix and end with ".ncz", both compared without regard to ASCII
// case, as names (without the folder), in natural order (105_2 before
// 105_10). An empty list_prefix lists every ".ncz" file.
std::vector<std::string> SketchList(const std::string& output_prefix, const std::string& list_prefix);

// The file of a listed sketch: the output folder + name, with ".ncz"
// appended when the name holds no ".".
std::string SketchPathOf(const std::string& output_prefix, const std::string& listed_name);

// Copies the sketch at path into the active (merged) drawing, moved from
// the reference point to column j (420 × j along Y) and the row offset
// along X, at its own size. Layers the merged drawing lacks are made with
// the sketch's colour; existing ones keep theirs. An object that cannot be
// added is logged as its Name + "__Hata:" + the reason and left out; the
// count of those is returned. Throws the host's error when the sketch
// cannot be opened; the merged drawing is active again on every path.
int MergeOneSketch(host::HostApp& host, app::UiPort& ui, const std::string& path, int column, double row_offset);

// The merge: opens the merge base (made empty, in millimetres, when
// missing), and for every block (row q) writes its heading and merges its
// sketches; after every sketch the merged drawing is saved as the result
// file, so a failure leaves the file as it was after the last complete
// sketch (the host appends what a sketch added instead of writing the whole
// drawing again). Closes the merged drawing on every path. Throws
// SketchError for an unusable MAHALLE (before anything is opened) and the
// host's or the file system's error otherwise.
MergeResult MergeSketches(host::HostApp& host, app::UiPort& ui, const MergeRequest& request);

// The window's button: the sketches under output_prefix (the profile's
// Kayit_yeri as the front end resolves it), the profile's MAHALLE, every
// block of the block list, checked or not. An error ends the merge with
// "Hata:" and its message in the log; the result then names no file.
MergeResult btnTekDosyaClick(app::Workspace& workspace, const std::string& output_prefix);

}  // namespace kroki::sketch
