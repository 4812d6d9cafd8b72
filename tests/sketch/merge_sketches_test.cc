/*
 * Tests joining the sketch files of several blocks into one drawing. WriteSketch makes small
 * sketches in a temporary folder, MergeSketches lays them out in a row for each block on top of a
 * base drawing, and ObjectsByName reads the saved file back to compare places, layers and names.
 * Other tests cover the choice and order of sketch files, names that must be refused and what is
 * left after a failure. The last test runs the command line from a sample project to the merged
 * drawing and has a separate script compare the two sides.
 */
#include "sketch/merge_sketches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ui_port.h"
#include "cadhost/cad_host.h"
#include "cadhost/files.h"
#include "host/object.h"
#include "sketch/sketch_error.h"
#include "test_support.h"

namespace kroki::sketch {
namespace {

using host::HostCoord;
using host::HostObject;
using kroki::testing::ShellQuote;
using kroki::testing::TempDir;

// Where each fixture sketch puts its marker: a point this far from the
// template's reference point.
constexpr double kMarkX = 12.0;
constexpr double kMarkY = 34.0;

// Writes a small sketch into folder: on "KROKI" a point named after the
// sketch at the marker place, a closed area and a text; plus the layers
// given (name and colour).
void WriteSketch(const std::string& folder, const std::string& name,
                 const std::map<std::string, int>& extra_layers = {}) {
  // A host of its own, so writing a fixture does not open anything in the host under test.
  cadhost::CadHost host;
  host.NewDocument();
  host.SetUnits(host::DrawingUnits::kMillimetres);
  const int layer = host.Layers().AddLayer("KROKI", 2);
  for (const auto& [layer_name, colour] : extra_layers) {
    const int extra = host.Layers().AddLayer(layer_name, colour);
    // The text names both sketch and layer, such as "105_1/ORTAK", so a test can find the copy
    // that came from a given layer.
    host.AddObject(host.MakeTextObject(host.NewCoord(kMergeReferenceY + 50, kMergeReferenceX + 50),
                                       name + "/" + layer_name, 0, 1, 2.5, 0.0, "L", extra));
  }
  // NewCoord takes Y before X, the reverse of the HostCoord constructor.
  const HostCoord mark = host.NewCoord(kMergeReferenceY + kMarkY, kMergeReferenceX + kMarkX);
  host.AddObject(host.MakePointObject(mark, name, "", layer));
  host::HostPolyline ring;
  ring.AddVertex(host.NewCoord(kMergeReferenceY + 10, kMergeReferenceX + 10));
  ring.AddVertex(host.NewCoord(kMergeReferenceY + 60, kMergeReferenceX + 10));
  ring.AddVertex(host.NewCoord(kMergeReferenceY + 60, kMergeReferenceX + 40));
  host.AddObject(host.MakePolylineObject(name + "-alan", 1, layer, 0, 0.25, ring));
  host.SaveDrawingAs(folder + "/" + name + ".ncz");
}

// The objects of a drawing file by name.
std::map<std::string, HostObject> ObjectsByName(const std::string& path) {
  // Keyed by name, so objects sharing one overwrite each other and the map's size counts distinct
  // names.
  std::map<std::string, HostObject> objects;
  // Reads the file without a host, so it works when no drawing is open and leaves an open one
  // alone.
  const std::unique_ptr<cadhost::Document> document = cadhost::ReadDrawing(path);
  document->ForEach([&](int, const HostObject& o) {
    // A text is found by what it says, which is how block headings such as "105" are looked up.
    objects[o.TypeCode() == host::kTypeText ? o.TextValue() : o.Name()] = o;
  });
  return objects;
}

class MergeSketchesTest : public ::testing::Test {
 protected:
  MergeRequest Request(std::vector<std::string> blocks, const std::string& neighbourhood = "Merkez") const {
    MergeRequest request;
    // The prefix is put straight in front of file names, so the slash has to be part of it.
    request.output_prefix = dir_.Path().string() + "/";
    request.neighbourhood = neighbourhood;
    request.blocks = std::move(blocks);
    return request;
  }
  std::string Folder() const { return dir_.Path().string(); }

  // Declared first and so destroyed last: the folder object outlives the host that works in it.
  TempDir dir_;
  cadhost::CadHost host_;
  app::RecordingUiPort ui_;
};

TEST_F(MergeSketchesTest, EachSketchLandsInItsBlocksRowAndItsColumnUnderItsHeading) {
  // "1050_1" also begins with "105" and must not be taken for one of that block's sketches.
  for (const char* name : {"105_1", "105_2", "106_1", "106_2", "106_3", "1050_1"}) WriteSketch(Folder(), name);
  const MergeResult result = MergeSketches(host_, ui_, Request({"105", "106"}));
  // Two sketches of block 105 and three of block 106.
  EXPECT_EQ(result.sketches, 5);
  EXPECT_EQ(result.file, Folder() + "/Merkez_TumKroki.ncz");
  EXPECT_FALSE(host_.HasActive()) << "the merged drawing is closed";

  const std::map<std::string, HostObject> merged = ObjectsByName(result.file);
  struct Case {
    const char* sketch;
    double y_offset;
    double x_offset;
  };
  // A sketch moves 420 along Y for each one before it in its block and 300 along X for each block
  // before its own. The third of block 106 thus moves 2 * 420 = 840 and 300.
  const Case cases[] = {
      {"105_1", 0, 0}, {"105_2", 420, 0}, {"106_1", 0, 300}, {"106_2", 420, 300}, {"106_3", 840, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sketch);
    ASSERT_TRUE(merged.count(c.sketch));
    const HostCoord p = merged.at(c.sketch).Point1();
    EXPECT_NEAR(p.Y(), kMergeReferenceY + kMarkY + c.y_offset, 1e-9);
    EXPECT_NEAR(p.X(), kMergeReferenceX + kMarkX + c.x_offset, 1e-9);
  }
  EXPECT_FALSE(merged.count("1050_1")) << "block 1050's sketch is not one of block 105's";

  struct Heading {
    const char* block;
    double x;
  };
  // The headings keep the same Y and are 300 apart in X, the same step as the rows they belong to.
  for (const Heading& h : {Heading{"105", 1100}, Heading{"106", 1400}}) {
    SCOPED_TRACE(h.block);
    ASSERT_TRUE(merged.count(h.block));
    const HostObject& text = merged.at(h.block);
    EXPECT_NEAR(text.Point1().X(), h.x, 1e-9);
    EXPECT_NEAR(text.Point1().Y(), 850.0, 1e-9);
    EXPECT_DOUBLE_EQ(text.TextHeight(), 100.0);
    EXPECT_EQ(text.Justification(), "M");
  }
}

TEST_F(MergeSketchesTest, ALayerOnlyInASketchIsMadeWithItsColourAnExistingOneKeepsItsOwn) {
  // The base already has ORTAK in colour 3; the sketch has it in 5.
  std::filesystem::create_directories(Folder() + "/temp");
  {
    // Written before the merge at the place where MergeSketches looks for its base, so this
    // drawing is used instead of a new empty one.
    cadhost::CadHost base;
    base.NewDocument();
    base.Layers().AddLayer("ORTAK", 3);
    base.SaveDrawingAs(Folder() + "/temp/_TumKroki.ncz");
  }
  WriteSketch(Folder(), "105_1", {{"ORTAK", 5}, {"YALNIZ", 6}});
  const MergeResult result = MergeSketches(host_, ui_, Request({"105"}));
  // The merge closes its drawing, so the result has to be opened again before its layers can be
  // asked for.
  host_.OpenDrawing(result.file);
  struct Case {
    const char* layer;
    int colour;
  };
  for (const Case& c : {Case{"ORTAK", 3}, Case{"YALNIZ", 6}, Case{"KROKI", 2}}) {
    SCOPED_TRACE(c.layer);
    const int index = host_.Layers().IndexOf(c.layer);
    // Stops here if the layer is missing, because a negative index must not reach LayerAt.
    ASSERT_GE(index, 0);
    EXPECT_EQ(host_.Layers().LayerAt(index).Colour(), c.colour);
  }
  // The copies are on the merged drawing's layers of the same name.
  const std::map<std::string, HostObject> merged = ObjectsByName(result.file);
  // An index says nothing by itself, as the sketch and the merged drawing number their layers
  // separately. The copy must carry the merged drawing's number for the layer of that name.
  EXPECT_EQ(merged.at("105_1/YALNIZ").LayerIndex(), host_.Layers().IndexOf("YALNIZ"));
  EXPECT_EQ(merged.at("105_1/ORTAK").LayerIndex(), host_.Layers().IndexOf("ORTAK"));
}

TEST_F(MergeSketchesTest, AListedNameWithoutExtensionIsOpenedWithNcz) {
  const std::string prefix = Folder() + "/";
  struct Case {
    const char* listed;
    const char* file;
  };
  // The extension is added only where there is none. One in capitals counts as present and keeps
  // its spelling.
  const Case cases[] = {{"105_1", "105_1.ncz"}, {"105_1.ncz", "105_1.ncz"}, {"105_1.NCZ", "105_1.NCZ"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listed);
    EXPECT_EQ(SketchPathOf(prefix, c.listed), prefix + c.file);
  }
  WriteSketch(Folder(), "105_1");
  // MergeOneSketch adds to the active drawing, so one has to be open first.
  host_.NewDocument();
  EXPECT_EQ(MergeOneSketch(host_, ui_, SketchPathOf(prefix, "105_1"), 1, 300.0), 0);
  // The sketch's point and area, and nothing more: the block's heading is not written by this
  // call.
  EXPECT_EQ(host_.Active().ObjectCount(), 2u);
}

TEST_F(MergeSketchesTest, AnUnsafeNeighbourhoodNameWritesNothingOutsideTheOutputFolder) {
  const std::filesystem::path outside = dir_.Path() / "out";
  // The sketches lie one folder below the one that is searched afterwards, so a name like "../x"
  // would leave its file where the count finds it.
  std::filesystem::create_directories(outside / "sketches");
  WriteSketch((outside / "sketches").string(), "105_1");
  struct Case {
    const char* name;
    std::string neighbourhood;
  };
  // The last row gives the length explicitly; without it the string would end at the zero byte and
  // be just "a".
  const Case cases[] = {
      {"slash", "../x"},          {"absolute", "/tmp/x"},       {"backslash", "a\\b"},
      {"dot dot alone", ".."},    {"newline", "a\nb"},          {"escape", std::string("a\x1b[2Jb")},
      {"nul", std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MergeRequest request = Request({"105"}, c.neighbourhood);
    request.output_prefix = (outside / "sketches").string() + "/";
    EXPECT_THROW(MergeSketches(host_, ui_, request), SketchError);
    // The refusal must not leave a half-made drawing open in the host.
    EXPECT_FALSE(host_.HasActive());
  }
  // Nothing but the sketch folder under out/, and in it only the sketch.
  int entries = 0;
  // Goes through subfolders too, so a base drawing made before the name was refused would also be
  // counted.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(outside)) {
    ++entries;
    EXPECT_TRUE(entry.path().filename() == "sketches" || entry.path().filename() == "105_1.ncz") << entry.path();
  }
  // The folder "sketches" and the one sketch in it.
  EXPECT_EQ(entries, 2);
  // A Turkish name with spaces is a name like any other.
  MergeRequest turkish = Request({"105"}, "Örnek Mahallesi");
  turkish.output_prefix = (outside / "sketches").string() + "/";
  // Comes after the count because this merge does write files into the folder.
  EXPECT_EQ(MergeSketches(host_, ui_, turkish).file, turkish.output_prefix + "Örnek Mahallesi_TumKroki.ncz");
}

TEST_F(MergeSketchesTest, AFirstMergeWithoutTheBaseMakesItEmpty) {
  WriteSketch(Folder(), "105_1");
  // Makes sure the base does not exist yet, otherwise base_created would prove nothing.
  ASSERT_FALSE(std::filesystem::exists(Folder() + "/temp"));
  const MergeResult result = MergeSketches(host_, ui_, Request({"105"}));
  EXPECT_TRUE(result.base_created);
  const std::unique_ptr<cadhost::Document> base = cadhost::ReadDrawing(Folder() + "/temp/_TumKroki.ncz");
  // The merge fills the result file only; the base has to stay empty for later merges.
  EXPECT_EQ(base->ObjectCount(), 0u);
  EXPECT_EQ(base->Units(), host::DrawingUnits::kMillimetres);
  EXPECT_EQ(ObjectsByName(result.file).count("105_1"), 1u);
  // The next merge starts from the base as it is.
  EXPECT_FALSE(MergeSketches(host_, ui_, Request({"105"})).base_created);
}

TEST_F(MergeSketchesTest, AFailureLeavesWhatWasSavedAfterTheLastCompleteSketch) {
  WriteSketch(Folder(), "105_1");
  WriteSketch(Folder(), "105_3");
  // The name puts this file between the two good sketches, so the merge fails after one is
  // finished and before the other is reached.
  kroki::testing::Run("printf 'not a drawing' > " + ShellQuote(Folder() + "/105_2.ncz"));
  EXPECT_THROW(MergeSketches(host_, ui_, Request({"105"})), std::exception);
  EXPECT_FALSE(host_.HasActive());
  // The file exists in spite of the exception because the drawing was saved once 105_1 was
  // complete.
  const std::map<std::string, HostObject> saved = ObjectsByName(Folder() + "/Merkez_TumKroki.ncz");
  EXPECT_EQ(saved.count("105"), 1u);
  EXPECT_EQ(saved.count("105_1"), 1u);
  EXPECT_EQ(saved.count("105_3"), 0u);
  // The three keys are "105", "105_1" and "105_1-alan".
  EXPECT_EQ(saved.size(), 3u) << "heading, point and area of the first sketch";
}

TEST_F(MergeSketchesTest, TheListHoldsTheBlocksSketchesInNaturalOrderWithoutRegardToCase) {
  for (const char* name :
       {"105_1.ncz", "105_10.ncz", "105_2.NCZ", "1050_1.ncz", "105_3.dxf", "106_1.ncz", "kroki105_4.ncz"}) {
    // The files are empty, so the list has to be made from names alone.
    kroki::testing::Run("touch " + ShellQuote(Folder() + "/" + name));
  }
  std::filesystem::create_directories(Folder() + "/105_9.ncz");  // a folder is no sketch
  struct Case {
    const char* name;
    std::string output_prefix;
    std::string list_prefix;
    std::vector<std::string> listed;
  };
  // Numbers within names compare by value: 105_10 follows 105_2, and 1050_1 follows 106_1. The
  // second row joins "KROKI" and "105_" and still finds "kroki105_4.ncz". The .dxf file is in none
  // of the lists.
  const Case cases[] = {
      {"block 105", Folder() + "/", "105_", {"105_1.ncz", "105_2.NCZ", "105_10.ncz"}},
      {"file prefix in other case", Folder() + "/KROKI", "105_", {"kroki105_4.ncz"}},
      {"empty list prefix",
       Folder() + "/",
       "",
       {"105_1.ncz", "105_2.NCZ", "105_10.ncz", "106_1.ncz", "1050_1.ncz", "kroki105_4.ncz"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SketchList(c.output_prefix, c.list_prefix), c.listed);
  }
}

// The sketch DXF's offsets in the merged drawing: east (DXF x) is the
// column, north (DXF y) the block's row.
struct Placed {
  std::string sketch;
  double east = 0;
  double north = 0;
};

TEST(MergeSketchesCli, EveryObjectOfEverySketchIsInTheMergedDrawingAtItsMovedPlace) {
  TempDir dir;
  const std::string database = dir.File("proje.kdb");
  const std::string drawing = dir.File("proje.ncz");
  const std::string folder = dir.File("kroki");
  const std::string files = ShellQuote(drawing) + " --db " + ShellQuote(database);
  std::filesystem::create_directories(dir.File("templates"));
  std::filesystem::create_directories(folder);
  // The order matters, as the steps build on each other: the sample makes the project that is then
  // read and divided, and the template has to be written before the sketches are drawn.
  for (const std::string& arguments :
       {"sample --blocks 3 --seed 5 --db " + ShellQuote(database) + " " + ShellQuote(drawing), "read " + files,
        "divide " + files + " --all", "template new " + ShellQuote(dir.File("templates/kroki_sablon.ncz")),
        "sketch " + files + " --all --out " + ShellQuote(folder)}) {
    const auto result = kroki::testing::RunKroki(arguments);
    // Ends the test at the first step that fails, with the command and its output, since the later
    // ones would only fail in turn.
    ASSERT_EQ(result.exit_code, 0) << arguments << "\n" << result.output;
  }
  const auto merged = kroki::testing::RunKroki("merge " + ShellQuote(database) + " --out " + ShellQuote(folder) +
                                               " --pdf");
  ASSERT_EQ(merged.exit_code, 0) << merged.output;
  const std::string result = folder + "/Örnek Mahallesi_TumKroki.ncz";
  ASSERT_TRUE(std::filesystem::exists(result)) << merged.output;
  EXPECT_TRUE(std::filesystem::exists(folder + "/Örnek Mahallesi_TumKroki.pdf"));

  // The blocks in list order (as text), each block's sketches in list order.
  std::vector<std::string> blocks;
  for (const std::string& name : SketchList(folder + "/", "")) {
    // An empty list prefix also lists the merged drawing, which lies in the same folder and is not
    // a sketch.
    if (name.find("_TumKroki") != std::string::npos) continue;
    // The part before the first underscore: "105_2.ncz" belongs to block "105".
    const std::string block = name.substr(0, name.find('_'));
    if (std::find(blocks.begin(), blocks.end(), block) == blocks.end()) blocks.push_back(block);
  }
  // Sorted as text, where "1050" comes before "106", unlike the natural order of SketchList. The
  // position decides a block's row, so another order would give wrong offsets.
  std::sort(blocks.begin(), blocks.end());
  // With a single block each north offset would be 0 and the rows would go untested.
  ASSERT_GE(blocks.size(), 2u);
  // The script's arguments are the merged DXF, then for each sketch its DXF, its east offset and
  // its north offset.
  std::string arguments = ShellQuote(folder + "/merged.dxf");
  int sketches = 0;
  for (std::size_t q = 0; q < blocks.size(); ++q) {
    // The underscore belongs to the prefix; without it "105" would match the sketches of block
    // 1050 as well.
    const std::vector<std::string> listed = SketchList(folder + "/", blocks[q] + "_");
    for (std::size_t j = 0; j < listed.size(); ++j) {
      const std::string dxf = dir.File(listed[j] + ".dxf");
      ASSERT_EQ(kroki::testing::RunKroki("convert " + ShellQuote(folder + "/" + listed[j]) + " " + ShellQuote(dxf))
                    .exit_code,
                0);
      // The second sketch of the third block gets 420 * 1 = 420 east and 300 * 2 = 600 north.
      arguments += " " + ShellQuote(dxf) + " " + std::to_string(420 * j) + " " + std::to_string(300 * q);
      ++sketches;
    }
  }
  ASSERT_GE(sketches, 3);
  // Converted only now, though its path already leads the arguments; the script needs the file in
  // place when it starts.
  ASSERT_EQ(kroki::testing::RunKroki("convert " + ShellQuote(result) + " " + ShellQuote(folder + "/merged.dxf"))
                .exit_code,
            0);
  const auto check = kroki::testing::Run(ShellQuote(kroki::testing::Python()) + " " +
                                         ShellQuote(kroki::testing::SourcePath("tests/sketch/merge_oracle.py")) +
                                         " " + arguments);
  EXPECT_EQ(check.exit_code, 0) << check.output;
  // The exit code alone is not enough: the output also has to begin with "ok ".
  EXPECT_EQ(check.output.rfind("ok ", 0), 0u) << check.output;
}

}  // namespace
}  // namespace kroki::sketch
