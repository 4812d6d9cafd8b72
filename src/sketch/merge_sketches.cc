#include "sketch/merge_sketches.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "db/profile.h"
#include "host/errors.h"
#include "host/numbers.h"
#include "sketch/sketch_error.h"
#include "sketch/sketch_run.h"

namespace kroki::sketch {
namespace {

using host::HostApp;
using host::HostCoord;
using host::HostObject;

constexpr const char* kCloseDrawing = "CLOSE ACTIVEPROJECT";
constexpr const char* kMahalleColumn = "MAHALLE";
constexpr const char* kSketchExtension = ".ncz";
// The heading's text: style "M" (middle-centre), text attribute 0, flag 1,
// layer 0, angle 0.
constexpr const char* kHeadingJustification = "M";
constexpr int kHeadingAttribute = 0;
constexpr int kHeadingFlag = 1;
// Copies keep their size: 1000 per mille.
constexpr double kSameSize = 1000.0;

// Closes the drawing it opened, on every path, unless told it is closed.
class OpenedDrawing {
 public:
  OpenedDrawing(HostApp& host, const std::string& path) : host_(host) {
    host_.OpenDrawing(path, 1, -1);
    open_ = true;
  }
  ~OpenedDrawing() {
    if (!open_) return;
    try {
      host_.RunCommand(kCloseDrawing);
    } catch (...) {  // nothing more can be done for a drawing that will not close
    }
  }
  OpenedDrawing(const OpenedDrawing&) = delete;
  OpenedDrawing& operator=(const OpenedDrawing&) = delete;

  void Close() {
    open_ = false;
    host_.RunCommand(kCloseDrawing);
  }

 private:
  HostApp& host_;
  bool open_ = false;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Natural order of file names: runs of digits compare as numbers, other
// characters without regard to ASCII case; ties fall back to the bytes.
bool NaturalLess(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      std::size_t i_end = i;
      std::size_t j_end = j;
      while (i_end < a.size() && IsDigit(a[i_end])) ++i_end;
      while (j_end < b.size() && IsDigit(b[j_end])) ++j_end;
      // Leading zeros do not count toward the size of a number.
      std::size_t i_start = i;
      std::size_t j_start = j;
      while (i_start + 1 < i_end && a[i_start] == '0') ++i_start;
      while (j_start + 1 < j_end && b[j_start] == '0') ++j_start;
      const std::size_t i_digits = i_end - i_start;
      const std::size_t j_digits = j_end - j_start;
      if (i_digits != j_digits) return i_digits < j_digits;
      const int order = a.compare(i_start, i_digits, b, j_start, j_digits);
      if (order != 0) return order < 0;
      i = i_end;
      j = j_end;
      continue;
    }
    const char ca = host::AsciiLower(std::string(1, a[i]))[0];
    const char cb = host::AsciiLower(std::string(1, b[j]))[0];
    if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb);
    ++i;
    ++j;
  }
  if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
  return a < b;
}

// The file part of the output prefix: what every sketch name begins with
// before the block number ("" when the prefix is a folder).
std::string NamePrefixOf(const std::string& output_prefix) {
  if (output_prefix.empty()) return "";
  const char last = output_prefix.back();
  if (last == '/' || last == '\\') return "";
  return std::filesystem::path(output_prefix).filename().string();
}

// The folder with a trailing separator, so that a name can follow it.
std::string FolderWithSeparator(const std::string& output_prefix) {
  std::string folder = OutputFolderOf(output_prefix);
  if (folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}

// A value as it may be shown in a message: control characters as \xNN.
std::string Printable(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return shown;
}

// A layer of the sketch being merged: its name and colour there, and its
// index in the merged drawing once known.
struct LayerRecord {
  std::string name;
  int colour = 0;
  int merged_index = -1;
};

}  // namespace

std::string MergedFileName(const std::string& neighbourhood) {
  const auto refuse = [&](const std::string& why) {
    throw SketchError(std::string(kMahalleColumn) + " \"" + Printable(neighbourhood) +
                      "\" cannot be part of the merged drawing's file name: " + why +
                      "; nothing was merged (change the profile's " + kMahalleColumn + ")");
  };
  if (neighbourhood.find_first_of("/\\") != std::string::npos) refuse("it holds a path separator");
  if (neighbourhood.find("..") != std::string::npos) refuse("it holds \"..\"");
  for (const char c : neighbourhood) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) refuse("it holds a control character");
  }
  return neighbourhood + kMergedSuffix;
}

std::vector<std::string> SketchList(const std::string& output_prefix, const std::string& list_prefix) {
  const std::string wanted = NamePrefixOf(output_prefix) + list_prefix;
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator entries(OutputFolderOf(output_prefix), error);
  if (error)
    throw host::FileError(OutputFolderOf(output_prefix) + ": the sketch folder cannot be listed (" + error.message() +
                          ")");
  for (const std::filesystem::directory_entry& entry : entries) {
    std::error_code kind_error;
    if (!entry.is_regular_file(kind_error)) continue;
    const std::string name = entry.path().filename().string();
    if (host::AsciiStartsWithIgnoreCase(name, wanted) && host::AsciiEndsWithIgnoreCase(name, kSketchExtension)) {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end(), NaturalLess);
  return names;
}

std::string SketchPathOf(const std::string& output_prefix, const std::string& listed_name) {
  std::string path = FolderWithSeparator(output_prefix) + listed_name;
  if (listed_name.find('.') == std::string::npos) path += kSketchExtension;
  return path;
}

int MergeOneSketch(HostApp& host, app::UiPort& ui, const std::string& path, int column, double row_offset) {
  std::vector<LayerRecord> layers;
  std::vector<HostObject> kept;
  const HostCoord from = host.NewCoord(kMergeReferenceY, kMergeReferenceX);
  const HostCoord to = host.NewCoord(kMergeReferenceY + kMergeColumnStep * column, kMergeReferenceX + row_offset);
  {
    OpenedDrawing sketch(host, path);
    host::HostLayers& sketch_layers = host.Layers();
    layers.resize(static_cast<std::size_t>(sketch_layers.LayerCount()));
    for (int i = 0; i < sketch_layers.LayerCount(); ++i) {
      if (!sketch_layers.Exists(i)) continue;
      host::HostLayer& layer = sketch_layers.LayerAt(i);
      layers[static_cast<std::size_t>(i)] = LayerRecord{layer.Name(), layer.Colour(), -1};
    }
    host.SetTransform(from, to, kSameSize);
    host::HostScan scan = host.BeginScan(std::nullopt, {}, {});
    HostObject object;
    while (scan.NextObject(object)) kept.push_back(object);
    scan.EndScan();
    sketch.Close();
  }

  host::HostLayers& merged_layers = host.Layers();
  for (LayerRecord& layer : layers) {
    if (layer.name.empty()) continue;
    const int existing = merged_layers.IndexOf(layer.name);
    layer.merged_index = existing >= 0 ? existing : merged_layers.AddLayer(layer.name, layer.colour);
  }

  int skipped = 0;
  for (HostObject& object : kept) {
    try {
      const int layer = object.LayerIndex();
      if (layer < 0 || layer >= static_cast<int>(layers.size()) ||
          layers[static_cast<std::size_t>(layer)].merged_index < 0) {
        throw host::HostError("no layer at index " + std::to_string(layer) + " in the sketch");
      }
      // Our objects are values: the copy keeps every attribute (name,
      // tag, key, colour, line style, all rings and holes of an area).
      object.SetLayer(layers[static_cast<std::size_t>(layer)].merged_index);
      host.TransformObject(to, object);
      host.AddObject(object);
    } catch (const std::exception& e) {
      ui.Log(object.Name() + "__Hata:" + e.what());
      ++skipped;
    }
  }
  return skipped;
}

MergeResult MergeSketches(HostApp& host, app::UiPort& ui, const MergeRequest& request) {
  MergeResult result;
  result.file = request.output_prefix + MergedFileName(request.neighbourhood);
  if (request.output_prefix.empty()) {
    throw SketchError("the output folder (Kayit_yeri) is not set; nothing was merged");
  }
  std::error_code folder_error;
  if (!std::filesystem::is_directory(OutputFolderOf(request.output_prefix), folder_error)) {
    throw host::FileError(OutputFolderOf(request.output_prefix) +
                          ": the sketch folder does not exist; nothing was merged");
  }
  const std::string result_name = std::filesystem::path(result.file).filename().string();

  // A first merge has no base yet: it starts from an empty drawing in the
  // sketches' units, kept as the base for the next merges.
  const std::string base = request.output_prefix + kMergeBase;
  std::error_code error;
  if (!std::filesystem::exists(base, error)) {
    const std::filesystem::path base_folder = std::filesystem::path(base).parent_path();
    if (!base_folder.empty()) {
      std::filesystem::create_directories(base_folder, error);
      if (error) {
        throw host::FileError(base_folder.string() + ": the folder of the merge base cannot be made (" +
                              error.message() + ")");
      }
    }
    host.NewDrawing();
    try {
      host.SetUnits(host::DrawingUnits::kMillimetres);
      host.SaveDrawingAs(base);
    } catch (...) {
      host.RunCommand(kCloseDrawing);
      throw;
    }
    host.RunCommand(kCloseDrawing);
    result.base_created = true;
  }

  // The folder is read once; each block takes its part of the list (the
  // same files as listing the folder again for every block, without
  // reading the folder once per block).
  const std::vector<std::string> every_sketch = SketchList(request.output_prefix, "");
  const std::string name_prefix = NamePrefixOf(request.output_prefix);

  OpenedDrawing merged(host, base);
  bool unsaved = false;
  for (std::size_t q = 0; q < request.blocks.size(); ++q) {
    const std::string& block = request.blocks[q];
    const double row_offset = kMergeRowStep * static_cast<double>(q);
    host.AddObject(host.MakeTextObject(host.NewCoord(kMergeHeadingY, kMergeHeadingX + row_offset), block,
                                       kHeadingAttribute, kHeadingFlag, kMergeHeadingHeight, 0.0, kHeadingJustification,
                                       0));
    unsaved = true;
    int column = 0;
    for (const std::string& name : every_sketch) {
      if (!host::AsciiStartsWithIgnoreCase(name, name_prefix + block + "_")) continue;
      // The result itself may match a block's prefix (MAHALLE "105").
      if (name == result_name) continue;
      result.skipped_objects += MergeOneSketch(host, ui, SketchPathOf(request.output_prefix, name), column, row_offset);
      host.SaveDrawingAs(result.file);
      unsaved = false;
      ++column;
      ++result.sketches;
      ui.ProcessEvents();
    }
    ++result.blocks;
  }
  // Headings of blocks after the last sketch, or of a list without sketches.
  if (unsaved || result.sketches == 0) host.SaveDrawingAs(result.file);
  merged.Close();
  return result;
}

MergeResult btnTekDosyaClick(app::Workspace& workspace, const std::string& output_prefix) {
  MergeRequest request;
  const db::Profile& profile = workspace.Profile();
  request.output_prefix = output_prefix;
  request.neighbourhood = profile.Text(kMahalleColumn);
  for (const app::BlockItem& item : workspace.adalistbox().Items()) request.blocks.push_back(item.text);
  try {
    return MergeSketches(workspace.Host(), workspace.Ui(), request);
  } catch (const std::exception& e) {
    workspace.Ui().Log(std::string("Hata:") + e.what());
    return {};
  }
}

}  // namespace kroki::sketch
