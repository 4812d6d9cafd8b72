// "kroki sheet ..." and "kroki folio" as a user runs them on the S sample,
// the sheets checked afterwards by an independent oracle (shapely, reading
// the saved drawing).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "cadhost/files.h"
#include "host/object.h"
#include "test_support.h"

namespace kroki::cli {
namespace {

using testing::FileText;
using testing::Includes;
using testing::Kroki;
using testing::Lines;
using testing::ShellQuote;
using testing::TempDir;

// Changes a divided sample project with the sheet and folio commands and checks the result from
// several sides: the sheet list in the database, the saved drawing, and a Python script run as a
// separate process, whose command line is built here. The fixture makes and divides the project
// before each test, then offers the views the tests compare and the points they pick. Picks turns
// such points into arguments, so that tools which ask for points can run unattended. Where a
// command must fail, the bytes of the drawing are compared before and after.
std::string Oracle(const std::string& arguments) {
  return testing::Python() + " " + ShellQuote(testing::SourcePath("tests/sheets/hand_tools_oracle.py")) + " " +
         arguments;
}

// Each test gets its own project in its own folder. The helpers ask the files again on every call,
// so they show what the last command left there.
class KrokiSheetCli : public ::testing::Test {
 protected:
  void SetUp() override {
    drawing_ = dir_.File("proje.ncz");
    db_ = dir_.File("proje.kdb");
    ASSERT_EQ(Kroki("sample --size S --seed 1 --db " + ShellQuote(db_) + " " + ShellQuote(drawing_)).exit_code, 0);
    // Keys such as 101_1 and 102_1, which the tests pick by, come from this division. A failed
    // ASSERT here makes GoogleTest skip the test body.
    const auto divided = Kroki("divide " + Files() + " --blocks 101 102");
    ASSERT_EQ(divided.exit_code, 0) << divided.output;
  }
  std::string Files() const { return ShellQuote(drawing_) + " --db " + ShellQuote(db_); }

  // "X,Y" inside each area of a layer, by name (parcels) or key (sheets).
  std::map<std::string, std::string> Inside(const std::string& layer, bool by_key) {
    const auto listed = testing::Run(Oracle("points " + ShellQuote(drawing_) + " " + layer));
    EXPECT_EQ(listed.exit_code, 0) << listed.output;
    std::map<std::string, std::string> points;
    for (const std::string& line : Lines(listed.output)) {
      // A line is name, tab, key, tab, point. With name A, key B and point 5,6 the tabs are at 1
      // and 3: the key is the one character at 2, and the point is everything from 4 on.
      const std::size_t tab = line.find('\t');
      const std::size_t tab2 = line.find('\t', tab + 1);
      points[by_key ? line.substr(tab + 1, tab2 - tab - 1) : line.substr(0, tab)] = line.substr(tab2 + 1);
    }
    return points;
  }
  std::vector<std::string> Vertices(const std::string& key) {
    return Lines(testing::Run(Oracle("vertices " + ShellQuote(drawing_) + " " + key)).output);
  }
  std::vector<std::string> Sheets() { return Lines(Kroki("sheets " + ShellQuote(db_)).output); }
  // Counts in the drawing, while Sheets asks the database; the tools must keep the two equal.
  int Outlines() {
    auto drawing = cadhost::ReadDrawing(drawing_);
    const int layer = drawing->IndexOfLayer("PARSELKUME");
    int count = 0;
    for (int index : drawing->AllIndices()) count += drawing->Get(index).LayerIndex() == layer ? 1 : 0;
    return count;
  }
  testing::CommandResult Check(bool renumbered) {
    return testing::Run(Oracle("check " + ShellQuote(drawing_) +
                               " --blocks 101,102 --parcel-layer PARSEL --koor-digit 100" +
                               (renumbered ? " --renumbered" : "")));
  }

  TempDir dir_;
  std::string drawing_;
  std::string db_;
};

// Picks 5,6 and end give "--pick 5,6 --pick end" with a space in front, so the text can follow
// Files() directly. Picks go in unquoted and must not hold spaces or shell characters.
std::string Picks(const std::vector<std::string>& picks) {
  std::string arguments;
  for (const std::string& pick : picks) arguments += " --pick " + pick;
  return arguments;
}

// Declared ahead because ToolCase's function takes the fixture, and the fixture in turn needs
// ToolCase as its parameter type.
class KrokiSheetTools;

// The arguments are a function and not a string because the points are known only after SetUp has
// made the drawing, while the cases are listed before any test runs.
struct ToolCase {
  const char* name;
  // The command's arguments after "sheet", given the points inside the
  // sheets (by key) and parcels (by name) and the test for vertices.
  std::function<std::string(KrokiSheetTools&, std::map<std::string, std::string>&, std::map<std::string, std::string>&)>
      arguments;
  bool renumbered;  // the keys are block_1..n afterwards
};

void PrintTo(const ToolCase& c, std::ostream* out) { *out << c.name; }

// The using lines make two protected helpers public, because the lambdas in the cases call them
// from outside the class.
class KrokiSheetTools : public KrokiSheetCli, public ::testing::WithParamInterface<ToolCase> {
 public:
  using KrokiSheetCli::Files;
  using KrokiSheetCli::Vertices;
};

TEST_P(KrokiSheetTools, KeepEveryParcelInOneSheetAndTheListWithTheOutlines) {
  const ToolCase& c = GetParam();
  // Points are gathered before the tool runs, since it may change the keys they are looked up by.
  std::map<std::string, std::string> sheets = Inside("PARSELKUME", true);
  std::map<std::string, std::string> parcels = Inside("PARSEL", false);
  const auto run = Kroki("sheet " + c.arguments(*this, sheets, parcels));
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_TRUE(Includes(run.output, "Saved ")) << run.output;
  const auto check = Check(c.renumbered);
  EXPECT_EQ(check.exit_code, 0) << check.output;
  EXPECT_EQ(static_cast<int>(Sheets().size()), Outlines()) << "the sheet list follows the outlines";
}

INSTANTIATE_TEST_SUITE_P(
    Tools, KrokiSheetTools,
    ::testing::Values(ToolCase{"Take", [](KrokiSheetTools& t, auto&, auto&) { return "take " + t.Files() + " --yes"; },
                               false},  // named after the blocks, not renumbered
                      ToolCase{"Merge",
                               [](KrokiSheetTools& t, auto& sheets, auto&) {
                                 // The keys 101_1 and 101_2 are those from before the run; the
                                 // case expects renumbered sheets afterwards.
                                 return "merge " + t.Files() + Picks({sheets["101_1"], sheets["101_2"], "end"});
                               },
                               true},
                      ToolCase{"Move",
                               [](KrokiSheetTools& t, auto& sheets, auto& parcels) {
                                 // Two selections in a row, each closed by its own end: parcel
                                 // 101/11 first, then sheet 101_3.
                                 return "move " + t.Files() + Picks({parcels["101/11"], "end", sheets["101_3"], "end"});
                               },
                               false},
                      ToolCase{"Split",
                               [](KrokiSheetTools& t, auto& sheets, auto&) {
                                 // The split runs between the second and seventh vertices, as the
                                 // list counts from 0; at() throws if there are fewer than seven.
                                 const std::vector<std::string> v = t.Vertices("101_1");
                                 return "split " + t.Files() + Picks({sheets["101_1"], "end", v.at(1), v.at(6)});
                               },
                               false}),
    [](const ::testing::TestParamInfo<ToolCase>& info) { return std::string(info.param.name); });

TEST_F(KrokiSheetCli, AToolThatPicksNothingOrIsCancelledChangesNothing) {
  std::map<std::string, std::string> sheets = Inside("PARSELKUME", true);
  // Running out of picks counts as cancelling, and leaving out --yes as answering no; says is the
  // text each refusal must print.
  const struct {
    const char* name;
    std::string arguments;
    const char* says;
  } cases[] = {
      {"NothingThere", "merge " + Files() + Picks({"4400000,400000", "end"}), "no object there"},
      {"Cancelled", "merge " + Files(), "nothing was changed"},
      {"OneSheet", "merge " + Files() + Picks({sheets["101_1"], "end"}), "nothing was changed"},
      {"MorePicksThanAsked", "split " + Files() + Picks({"end", "end", "end"}), "not asked for"},
      {"TakeAnsweredNo", "take " + Files(), "nothing was changed"},
      {"BadPick", "merge " + Files() + Picks({"4500529x499747"}), "expected X,Y"},
      {"ParcelsOfTwoBlocks", "from-parcels " + Files() + Picks({sheets["101_1"], sheets["102_1"], "end"}),
       "farklı adalarda"},
  };
  const std::string drawing = FileText(drawing_);
  const std::vector<std::string> listed = Sheets();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = Kroki("sheet " + c.arguments);
    EXPECT_NE(run.exit_code, 0) << run.output;
    EXPECT_TRUE(Includes(run.output, c.says)) << run.output;
    // Compared with == inside EXPECT_TRUE so that a failure does not print two whole drawings.
    EXPECT_TRUE(FileText(drawing_) == drawing) << "the drawing changed";
    EXPECT_EQ(Sheets(), listed);
  }
}

TEST_F(KrokiSheetCli, ExportWritesTheOutlinesBesideTheDrawingAndKeepsTheProject) {
  const std::string drawing = FileText(drawing_);
  // Outlines of both blocks are counted, although the export names only 101. The count is part of
  // the file name, where 7 would give 101_B7_.NCZ, and must match the polylines found below.
  const int outlines = Outlines();
  const auto run = Kroki("sheet export " + Files() + " --block 101");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const std::string file = dir_.File("101_B" + std::to_string(outlines) + "_.NCZ");
  EXPECT_TRUE(Includes(run.output, file + "___ KAYDEDİLDİ")) << run.output;
  ASSERT_TRUE(std::filesystem::exists(file)) << run.output;
  EXPECT_TRUE(FileText(drawing_) == drawing) << "the project drawing is not changed";
  auto exported = cadhost::ReadDrawing(file);
  EXPECT_LT(exported->IndexOfLayer("PARSELKUME"), 0);
  int on_layer_0 = 0;
  for (int index : exported->AllIndices()) {
    const host::HostObject& object = exported->Get(index);
    if (object.LayerIndex() == 0 && object.TypeCode() == host::kTypePolyline) {
      ++on_layer_0;
      // Exported names carry a hyphen and no underscore: 101-1 would pass, a key such as 101_1
      // would not.
      EXPECT_TRUE(object.Name().find('-') != std::string::npos && object.Name().find('_') == std::string::npos)
          << object.Name();
    }
  }
  EXPECT_EQ(on_layer_0, outlines);
}

TEST_F(KrokiSheetCli, FolioDrawsAnEnlargedCopyIntoTheSketch) {
  // Into the profile's sketch folder, kroki/ beside the database.
  const auto sketch = Kroki("sketch " + Files() + " --blocks 101");
  ASSERT_EQ(sketch.exit_code, 0) << sketch.output;
  const std::string file = dir_.File("kroki/101_1.ncz");
  // The circle is centre X, centre Y and radius; at ratio 3 the radius 10 becomes 30 in the copy,
  // as the radii below expect.
  const auto folio = Kroki("folio " + ShellQuote(file) + " --db " + ShellQuote(db_) +
                           " --circle 1088.7,1178.7,10 --at 1225,1120 --ratio 3 --number 2 --pdf");
  ASSERT_EQ(folio.exit_code, 0) << folio.output;
  EXPECT_TRUE(Includes(folio.output, "Folio 2: ")) << folio.output;
  EXPECT_TRUE(std::filesystem::exists(dir_.File("kroki/101_1.pdf")));
  // The book of the folder's sketches, in sheet order, the folio's page
  // first.
  const std::string book = dir_.File("kitap.pdf");
  const auto listed = Kroki("sketches " + ShellQuote(db_) + " --book " + ShellQuote(book));
  ASSERT_EQ(listed.exit_code, 0) << listed.output;
  const auto pages = testing::Run("pdfinfo " + ShellQuote(book) + " | grep Pages");
  EXPECT_TRUE(Includes(pages.output, " 4")) << pages.output << listed.output;
  // The options -f 1 -l 1 limit the text to the first page, and grep -c counts lines, so the title
  // must stand on exactly one.
  const auto first = testing::Run("pdftotext -f 1 -l 1 " + ShellQuote(book) + " - | grep -c FOLYO-2");
  EXPECT_EQ(first.output, "1\n") << "the folio on the first page";
  auto drawn = cadhost::ReadDrawing(file);
  const int layer = drawn->IndexOfLayer("VLM_FOLYO");
  ASSERT_GE(layer, 0);
  std::vector<double> radii;
  std::vector<std::string> texts;
  for (int index : drawn->AllIndices()) {
    const host::HostObject& object = drawn->Get(index);
    if (object.LayerIndex() != layer) continue;
    if (object.TypeCode() == host::kTypeCircle) radii.push_back(object.Radius());
    if (object.TypeCode() == host::kTypeText) texts.push_back(object.TextValue());
  }
  // Comparing vectors also fixes the order: the original circle first, then the enlarged one.
  EXPECT_EQ(radii, (std::vector<double>{10.0, 30.0}));
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), "FOLYO-2");
  EXPECT_GT(texts.size(), 1u) << "the folio's points are named (block 101 from the file name)";

  // Each row breaks one value: a zero radius, a zero ratio, and a circle with no radius at all.
  const struct {
    const char* name;
    std::string arguments;
  } refused[] = {{"NoRadius", "--circle 1088.7,1178.7,0 --at 1225,1120"},
                 {"RatioZero", "--circle 1088.7,1178.7,10 --at 1225,1120 --ratio 0"},
                 {"BadCircle", "--circle 1088.7,1178.7 --at 1225,1120"}};
  const std::string before = FileText(file);
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    const auto run = Kroki("folio " + ShellQuote(file) + " --db " + ShellQuote(db_) + " " + c.arguments);
    EXPECT_NE(run.exit_code, 0) << run.output;
    EXPECT_TRUE(FileText(file) == before);
  }
}

}  // namespace
}  // namespace kroki::cli
