/*
 * Checks how a drawing is saved a second time over its own file. A save that finds only additions
 * must extend the file in place, while a replaced or deleted object or a changed or deleted layer
 * must lead to a new file. The inode tells the two apart, and reading the file back shows that
 * either way gives the whole drawing. A last test has a second host write the file in between,
 * after which the first host's save must fail.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "cadhost/cad_host.h"
#include "cadhost/files.h"
#include "cadhost/same_document.h"
#include "host/errors.h"
#include "test_support.h"

namespace kroki::cadhost {
namespace {

using host::HostCoord;

using testing::ExpectSameDocument;

ino_t InodeOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_ino;
}

// A drawing read from its file and saved once under another name, as the
// merge does with its base: two layers, three points.
std::string OpenAndSaveOnce(CadHost& host, const testing::TempDir& dir) {
  // Ends with "merged.ncz" as the host's own file, so the next save to it can be an append.
  // "base.ncz" stays in the directory beside it.
  host.NewDocument();
  const int layer = host.Layers().AddLayer("NOKTA", 3);
  host.Layers().AddLayer("BOŞ", 4);
  for (int i = 0; i < 3; ++i) host.AddObject(host.MakePointObject(HostCoord(i, 2 * i), "p", "", layer));
  host.SaveDrawingAs(dir.File("base.ncz"));
  host.RunCommand("CLOSE ACTIVEPROJECT");
  host.OpenDrawing(dir.File("base.ncz"));
  host.SaveDrawingAs(dir.File("merged.ncz"));
  return dir.File("merged.ncz");
}

struct SaveCase {
  const char* name;
  std::function<void(CadHost&)> change;
  bool appended;  // the save added to the file in place instead of replacing it
};

// Found by GoogleTest through the namespace of its argument, so a failure shows the case's name
// and not the raw bytes of the struct.
void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.name; }

class SaveAgainTest : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveAgainTest, WritesOnlyWhatWasAddedAndTheFileReadsBackWhole) {
  testing::TempDir dir;
  CadHost host;
  const std::string file = OpenAndSaveOnce(host, dir);
  const ino_t before = InodeOf(file);
  GetParam().change(host);
  host.SaveDrawingAs(file);
  // An unchanged inode means the file was extended; a replacement brings a new one under the same
  // name. The number has to be taken before the change and the save.
  EXPECT_EQ(InodeOf(file) == before, GetParam().appended);
  ExpectSameDocument(host.Active(), *ReadDrawing(file));
  // And once more, with objects added after that save.
  host.AddObject(host.MakePointObject(HostCoord(9, 9), "son", "", 0));
  host.SaveDrawingAs(file);
  // The two files counted below are "base.ncz" and "merged.ncz".
  ExpectSameDocument(host.Active(), *ReadDrawing(file));
  // Nothing is left beside the file (no journal, no temporary).
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
}

INSTANTIATE_TEST_SUITE_P(
    CadHostSave, SaveAgainTest,
    ::testing::Values(
        SaveCase{"ObjectsAndALayerAdded",
                 [](CadHost& host) {
                   const int layer = host.Layers().AddLayer("YENİ", 6);
                   host.Layers().LayerAt(layer).SetColour(8);  // a new layer is written whole anyway
                   for (int i = 0; i < 4; ++i) {
                     host.AddObject(host.MakeTextObject(HostCoord(i, i), "yazı", 0, 1, 2.5, 0.5, "M", layer));
                   }
                   // The current layer and the units belong to the drawing and not to an object,
                   // yet changing them still allows an append.
                   host.SetCurrentLayer(layer);
                   host.SetUnits(host::DrawingUnits::kMillimetres);
                 },
                 true},
        SaveCase{"NothingChanged", [](CadHost&) {}, true},
        SaveCase{"AnObjectReplaced",
                 [](CadHost& host) {
                   // ReadObject gives a copy here, so the move takes effect with ReplaceObject.
                   host::HostObject moved = host.ReadObject(2);
                   moved.SetPoint1(HostCoord(50, 60));
                   host.ReplaceObject(2, moved);
                 },
                 false},
        SaveCase{"AnObjectDeleted", [](CadHost& host) { host.DeleteObject(1); }, false},
        SaveCase{"ALayersColourChanged",
                 [](CadHost& host) { host.Layers().LayerAt(host.Layers().IndexOf("NOKTA")).SetColour(1); }, false},
        SaveCase{"ALayerDeleted", [](CadHost& host) { host.Layers().DeleteLayer(host.Layers().IndexOf("BOŞ")); },
                 false}),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

TEST(CadHostSave, AFileAnotherWriterSavedIsNeitherAppendedToNorOverwritten) {
  testing::TempDir dir;
  CadHost host;
  const std::string file = OpenAndSaveOnce(host, dir);
  {
    CadHost other;
    // The other host reads the file as the first one left it and saves one more point, so the
    // first host's knowledge of the file is out of date.
    other.OpenDrawing(file);
    other.AddObject(other.MakePointObject(HostCoord(7, 7), "öteki", "", 0));
    other.SaveDrawingAs(file);
  }
  host.AddObject(host.MakePointObject(HostCoord(8, 8), "bu", "", 0));
  EXPECT_THROW(host.SaveDrawingAs(file), host::FileError);
  // Three points from the start and the other writer's one; the refused point is not among them.
  EXPECT_EQ(ReadDrawing(file)->ObjectCount(), 4u) << "the other writer's drawing stays";
}

}  // namespace
}  // namespace kroki::cadhost
