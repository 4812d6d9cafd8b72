/*
 * Registers the sample, convert and info commands and does their work on cadhost drawings.
 * AddDrawingCommands binds the options of each command to a shared argument struct; once parsing
 * has filled it, the callback hands it to RunSample, RunConvert or RunInfo. Bad arguments leave as
 * CLI errors before a drawing is generated or read, other failures as ordinary exceptions. Convert
 * and info finish their output first and call FailOnReadProblems last, so a partly readable
 * drawing gives both a result and a failing exit code.
 */
#include "cli/drawing_commands.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/settings.h"
#include "cadhost/cad_host.h"
#include "cadhost/files.h"
#include "cadhost/render/render.h"
#include "cli/db_commands.h"
#include "cli/reported_failure.h"
#include "host/errors.h"
#include "host/numbers.h"
#include "sample/generator.h"

namespace kroki::cli {
namespace {

// The size and the number of blocks are alternatives. blocks stays 0 when --blocks is absent, and
// RunSample takes that 0 as the sign to go by size.
struct SampleArgs {
  std::string size;
  int blocks = 0;
  std::uint64_t seed = 1;
  std::string output;
  std::string database;  // a project database to create for the drawing, or empty
};

// An empty window means that --window was not given; the render options then keep their default
// window.
struct ConvertArgs {
  std::string input;
  std::string output;
  std::string window;
};

struct InfoArgs {
  std::string file;
  bool json = false;
};

// "x1,y1,x2,y2" with x the northing.
host::HostWorldType ParseWindow(const std::string& text) {
  std::vector<double> values;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    // The view points into item, so it must be used before the next getline overwrites the string.
    // Trimming lets "10, 20, 30, 40" pass as well as "10,20,30,40".
    std::string_view number = item;
    while (!number.empty() && host::IsAsciiSpace(number.front())) number.remove_prefix(1);
    while (!number.empty() && host::IsAsciiSpace(number.back())) number.remove_suffix(1);
    const std::optional<double> value = host::ParseDouble(number);
    if (!value) throw CLI::ValidationError("--window", "\"" + item + "\" is not a number");
    values.push_back(*value);
  }
  if (values.size() != 4) throw CLI::ValidationError("--window", "expected x1,y1,x2,y2");
  // The first two numbers are one corner, the last two the opposite one. "100,200,300,500" spans
  // 200 along the northing and 300 across it; "100,200,100,500" spans nothing along the northing
  // and is refused as empty.
  host::HostWorldType window(host::HostCoord(values[0], values[1]), host::HostCoord(values[2], values[3]));
  if (window.Width() <= 0.0 || window.Height() <= 0.0) throw CLI::ValidationError("--window", "the window is empty");
  return window;
}

// Generates the drawing in a fresh document, saves it, and then makes the database from the same
// report, so that the roles match the layers just drawn. When the database step throws, the
// drawing is on disk already and stays there.
void RunSample(const SampleArgs& args) {
  sample::SampleOptions options;
  if (args.blocks > 0) {
    options.blocks = args.blocks;
  } else {
    options = sample::OptionsForSize(args.size);
  }
  // The seed is set after the branch because OptionsForSize replaces the whole options object; set
  // earlier, it would be lost for --size.
  options.seed = args.seed;
  cadhost::CadHost host;
  host.NewDocument();
  const sample::SampleReport report = sample::GenerateSample(host, options);
  host.SaveDrawingAs(args.output);
  std::cout << "Wrote " << args.output << "\n" << report.Describe();
  if (!args.database.empty()) {
    CreateSampleProjectDatabase(args.database, report, app::DatabasePassword());
    std::cout << "Wrote " << args.database << "\n";
  }
}

// Lists what the reader left out of the drawing, one line each on
// standard error, and fails when anything was: the command did its work on
// the rest of the drawing.
void FailOnReadProblems(const cadhost::Document& document) {
  if (document.ReadProblems().empty()) return;
  for (const std::string& problem : document.ReadProblems()) std::cerr << "kroki: " << problem << "\n";
  // The problems are printed by now, so this exception carries no message: main turns it into an
  // exit code without adding a line of its own.
  throw ReportedFailure();
}

void RunConvert(const ConvertArgs& args) {
  // Arguments are checked before the input is read, so that a bad argument
  // is reported as such whatever the input holds.
  const std::string ext = cadhost::FileExtension(args.output);
  // The kind of output is chosen by the extension of OUT alone. The three render kinds go to
  // RenderDrawing, .ncz and .dxf to WriteDrawing, and anything else is refused here.
  const bool render = ext == ".pdf" || ext == ".png" || ext == ".svg";
  if (!render && ext != ".ncz" && ext != ".dxf") {
    throw CLI::ValidationError("OUT", "unknown output kind \"" + ext + "\" (expected .ncz, .dxf, .pdf, .png or .svg)");
  }
  if (!render && !args.window.empty()) {
    throw CLI::ValidationError("--window", "only renders (.pdf, .png, .svg) take a window");
  }
  cadhost::render::RenderOptions options;
  if (!args.window.empty()) options.window = ParseWindow(args.window);

  std::unique_ptr<cadhost::Document> document = cadhost::ReadDrawing(args.input);
  if (render) {
    cadhost::render::RenderDrawing(*document, args.output, options);
  } else {
    cadhost::WriteDrawing(*document, args.output);
  }
  std::cout << "Wrote " << args.output << "\n";
  FailOnReadProblems(*document);
}

// Quotes text as a JSON string. Quotes, backslashes and control characters are escaped; bytes from
// 0x20 up are copied as they are, so UTF-8 names come out unchanged and the result is valid JSON
// only if text is valid UTF-8.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  // The loop variable is unsigned on purpose: as a signed char, a UTF-8 byte such as 0xC3 would be
  // negative and fall under the c < 0x20 test.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
          out += buffer;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

void RunInfo(const InfoArgs& args) {
  std::unique_ptr<cadhost::Document> document = cadhost::ReadDrawing(args.file);
  // Counts per layer and type code.
  std::map<int, std::map<int, int>> counts;
  // Missing entries start at zero, so three objects of type 2 on layer 5 end as counts[5][2] == 3.
  document->ForEach([&](int, const host::HostObject& o) { ++counts[o.LayerIndex()][o.TypeCode()]; });
  const host::HostWorldType extent = document->Extent();
  std::ostringstream out;
  // The default of 6 significant digits would print a northing of 4423456.78 as 4.42346e+06; with
  // 12 it keeps its decimals.
  out.precision(12);
  if (args.json) {
    out << "{\"file\": " << JsonString(args.file) << ", \"objects\": " << document->ObjectCount() << ", \"extent\": ";
    // A drawing without an extent has no corners to print, so JSON readers must be ready for null
    // in place of the array of four numbers.
    if (extent.IsNull()) {
      out << "null";
    } else {
      out << "[" << extent.LowerCorner().X() << ", " << extent.LowerCorner().Y() << ", " << extent.UpperCorner().X()
          << ", " << extent.UpperCorner().Y() << "]";
    }
    out << ", \"layers\": [";
    bool first = true;
    for (int index : document->LayerIndices()) {
      const cadhost::Layer& layer = document->LayerAt(index);
      out << (first ? "" : ", ") << "{\"index\": " << index << ", \"name\": " << JsonString(layer.name)
          << ", \"colour\": " << layer.colour << ", \"on\": " << (layer.on ? "true" : "false")
          << ", \"locked\": " << (layer.locked ? "true" : "false") << ", \"counts\": {";
      bool first_count = true;
      // For a layer without objects the lookup adds an empty map, which prints as "counts": {}.
      // The type codes are quoted because JSON allows only strings as keys.
      for (const auto& [type, n] : counts[index]) {
        out << (first_count ? "" : ", ") << "\"" << type << "\": " << n;
        first_count = false;
      }
      out << "}}";
      first = false;
    }
    out << "]}\n";
  } else {
    out << "File: " << args.file << "\nObjects: " << document->ObjectCount() << "\nExtent: ";
    if (extent.IsNull()) {
      out << "empty";
    } else {
      out << "X " << extent.LowerCorner().X() << " .. " << extent.UpperCorner().X() << ", Y "
          << extent.LowerCorner().Y() << " .. " << extent.UpperCorner().Y();
    }
    out << "\nLayers:\n";
    for (int index : document->LayerIndices()) {
      const cadhost::Layer& layer = document->LayerAt(index);
      out << "  " << index << "  " << layer.name << "  colour " << layer.colour << (layer.on ? "" : "  off")
          << (layer.locked ? "  locked" : "");
      for (const auto& [type, n] : counts[index]) out << "  type " << type << ": " << n;
      out << "\n";
    }
  }
  // The text goes to standard output in one piece and the read problems to standard error, so
  // redirected JSON stays parseable even when the command fails.
  std::cout << out.str();
  FailOnReadProblems(*document);
}

}  // namespace

void AddDrawingCommands(CLI::App& program) {
  // CLI11 keeps references to these fields and fills them during parsing, after this function has
  // returned. The callback's copy of the shared pointer keeps the struct alive until then; a local
  // struct would dangle. The other two commands do the same.
  auto sample_args = std::make_shared<SampleArgs>();
  CLI::App* sample = program.add_subcommand("sample", "Draw a synthetic cadastral project");
  auto* size = sample->add_option("--size", sample_args->size, "Project size")->check(CLI::IsMember({"S", "M", "L"}));
  auto* blocks = sample->add_option("--blocks", sample_args->blocks, "Number of blocks")->check(CLI::PositiveNumber);
  // Giving both options is a parse error. Giving neither is not covered by this, so the callback
  // checks the counts itself.
  size->excludes(blocks);
  sample->add_option("--seed", sample_args->seed, "Random seed (the same seed gives the same drawing)");
  sample->add_option("OUT", sample_args->output, "Output drawing (.ncz or .dxf)")->required();
  sample->add_option("--db", sample_args->database,
                     "Also create this project database, with the layer roles of the drawing");
  sample->callback([sample_args, size, blocks] {
    if (size->count() == 0 && blocks->count() == 0) throw CLI::RequiredError("--size or --blocks");
    const std::string ext = cadhost::FileExtension(sample_args->output);
    if (ext != ".ncz" && ext != ".dxf") throw CLI::ValidationError("OUT", "expected a .ncz or .dxf file");
    std::error_code error;
    // Checked before the drawing is generated, so that an existing database does not come to light
    // only after OUT has been written. With the error_code overload, a path that cannot be
    // examined passes here and is left to the creation step to refuse.
    if (!sample_args->database.empty() && std::filesystem::exists(sample_args->database, error)) {
      throw CLI::ValidationError("--db", sample_args->database + " exists already; it is not written over");
    }
    RunSample(*sample_args);
  });

  auto convert_args = std::make_shared<ConvertArgs>();
  CLI::App* convert = program.add_subcommand("convert", "Convert or render a drawing");
  convert->add_option("IN", convert_args->input, "Input drawing (.ncz or .dxf)")->required();
  convert->add_option("OUT", convert_args->output, "Output (.ncz, .dxf, .pdf, .png or .svg)")->required();
  convert->add_option("--window", convert_args->window, "Part to render: x1,y1,x2,y2 (x is the northing)");
  convert->callback([convert_args] { RunConvert(*convert_args); });

  auto info_args = std::make_shared<InfoArgs>();
  CLI::App* info = program.add_subcommand("info", "Describe a drawing: layers, counts, extent");
  info->add_option("FILE", info_args->file, "Drawing (.ncz or .dxf)")->required();
  info->add_flag("--json", info_args->json, "Print JSON");
  info->callback([info_args] { RunInfo(*info_args); });
}

}  // namespace kroki::cli
