#include "cadhost/ncz.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "cadhost/files.h"
#include "host/errors.h"
#include "test_support.h"

namespace kroki::cadhost {
namespace {

using host::FileError;
using host::HostComplexPoly;
using host::HostCoord;
using host::HostObject;
using host::HostPolyline;

// One object of every kind with every attribute set to something other
// than its default, and a deleted layer and object in between.
std::unique_ptr<Document> FullDocument() {
  auto document = std::make_unique<Document>();
  const int parcels = document->AddLayer("PARSEL", 3);
  const int gone = document->AddLayer("SİLİNECEK", 4);
  const int texts = document->AddLayer("MALİK", 5);
  document->MutableLayerAt(texts).locked = true;
  document->MutableLayerAt(texts).on = false;
  document->MutableLayerAt(texts).properties_xml = "<LayerProperties><LayerColor>5</LayerColor></LayerProperties>";

  HostObject area;
  area.SetTypeCode(host::kTypePolyline);
  area.SetLayer(parcels);
  area.SetName("101/7");
  area.SetTag("trm");
  area.SetGisKey("101_3");
  area.SetColour(2);
  area.SetLineType(4);
  area.SetLineWidth(0.35);
  area.SetLineScale(1.5);
  area.SetRegisteredArea(512.37);
  area.SetComplexPolygon(HostComplexPoly(
      {HostPolyline({HostCoord(4500000.125, 500000.5, 1.0), HostCoord(4500000, 500020), HostCoord(4500030, 500020)},
                    true),
       HostPolyline({HostCoord(4500100, 500100), HostCoord(4500100, 500110), HostCoord(4500110, 500100)}, true)},
      {HostPolyline({HostCoord(4500005, 500010), HostCoord(4500006, 500011), HostCoord(4500007, 500010)}, true)}));
  document->Add(area);
  document->Delete(document->Add(area));  // a gap in the indices

  HostObject text;
  text.SetTypeCode(host::kTypeText);
  text.SetLayer(texts);
  text.SetPoint1(HostCoord(4500010, 500010));
  text.SetText("Ayşe Yılmaz:Şükrü Öztürk ĞÜİÇ");
  text.SetTextHeight(2.5);
  text.SetTextAngle(0.3);
  text.SetJustification("TR");
  text.SetTextAttribute(3);
  text.SetTextFlag(1);
  text.SetTag("nadi");
  document->Add(text);

  HostObject point;
  point.SetTypeCode(host::kTypePoint);
  point.SetLayer(parcels);
  point.SetPoint1(HostCoord(4500000, 500000, 12.5));
  point.SetName("0101005");
  point.SetPointCode("PK");
  document->Add(point);

  HostObject line;
  line.SetTypeCode(host::kTypeLine);
  line.SetLayer(parcels);
  line.SetPoint1(HostCoord(1, 2, 3));
  line.SetPoint2(HostCoord(4, 5, 6));
  document->Add(line);

  HostObject circle;
  circle.SetTypeCode(host::kTypeCircle);
  circle.SetLayer(0);
  circle.SetPoint1(HostCoord(7, 8));
  circle.SetRadius(2.25);
  document->Add(circle);

  HostObject symbol;
  symbol.SetTypeCode(host::kTypeSymbol);
  symbol.SetLayer(parcels);
  symbol.SetPoint1(HostCoord(9, 10));
  symbol.SetSymbolNo(101);
  symbol.SetSymbolFlag(2);
  symbol.SetSymbolSize(1.25);
  symbol.SetSymbolAngle(-0.5);
  document->Add(symbol);

  HostObject open;
  open.SetTypeCode(host::kTypePolyline);
  open.SetLayer(parcels);
  open.SetPolyline(HostPolyline({HostCoord(0, 0), HostCoord(1, 1), HostCoord(1, 1), HostCoord(2, 0)}, false));
  document->Add(open);

  document->DeleteLayer(gone);
  document->SetCurrentLayer(texts);
  return document;
}

void ExpectSameDocument(const Document& a, const Document& b) {
  ASSERT_EQ(a.LayerIndices(), b.LayerIndices());
  for (int i : a.LayerIndices()) EXPECT_EQ(a.LayerAt(i), b.LayerAt(i)) << "layer " << i;
  ASSERT_EQ(a.AllIndices(), b.AllIndices());
  for (int i : a.AllIndices()) EXPECT_EQ(a.Get(i), b.Get(i)) << "object " << i;
  EXPECT_EQ(a.NextIndex(), b.NextIndex());
  EXPECT_EQ(a.LayerSlots(), b.LayerSlots());
  EXPECT_EQ(a.CurrentLayer(), b.CurrentLayer());
}

TEST(Ncz, RoundTripKeepsEveryAttributeAndIndex) {
  testing::TempDir dir;
  const std::unique_ptr<Document> original = FullDocument();
  WriteDrawing(*original, dir.File("full.ncz"));
  const std::unique_ptr<Document> read = ReadDrawing(dir.File("full.ncz"));
  ExpectSameDocument(*original, *read);
  // Indices of deleted layers and objects are not given again.
  EXPECT_GT(read->AddLayer("YENİ", 1), original->LayerSlots() - 1);
  // Nothing is left beside the file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

void SetVersion(const std::string& path, const char* pragma) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, pragma, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

TEST(Ncz, RefusesFilesItCannotTrust) {
  testing::TempDir dir;
  const std::string good = dir.File("good.ncz");
  WriteDrawing(*FullDocument(), good);
  const auto file_size = std::filesystem::file_size(good);

  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* message;
  };
  const Case cases[] = {
      {"newer.ncz",
       [&](const std::string& p) {
         std::filesystem::copy_file(good, p);
         SetVersion(p, "PRAGMA user_version=99");
       },
       "newer version"},
      {"foreign.ncz",
       [&](const std::string& p) {
         std::filesystem::copy_file(good, p);
         SetVersion(p, "PRAGMA application_id=1234");
       },
       "another program"},
      {"text.ncz", [](const std::string& p) { std::ofstream(p) << "not a drawing"; }, "not an SQLite file"},
      {"empty.ncz", [](const std::string& p) { std::ofstream{p}; }, "not an SQLite file"},
      {"truncated.ncz",
       [&](const std::string& p) {
         std::filesystem::copy_file(good, p);
         std::filesystem::resize_file(p, file_size / 2);
       },
       ""},
      {"missing.ncz", [](const std::string&) {}, "no such drawing file"},
      {"drawing.xyz", [](const std::string& p) { std::ofstream(p) << "x"; }, "unknown drawing file kind"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.File(c.name);
    c.make(path);
    try {
      ReadDrawing(path);
      ADD_FAILURE() << c.name << " was read";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(Ncz, FailedSaveLeavesTheTargetAndNoTemporaryFile) {
  testing::TempDir dir;
  const std::string target = dir.File("kept.ncz");
  std::ofstream(target) << "old contents";
  // A directory in the way of the temporary file's rename target makes the
  // save fail after the temporary file was written.
  const std::string blocked = dir.File("blocked.ncz");
  std::filesystem::create_directory(blocked);
  std::filesystem::create_directory(blocked + "/inside");
  EXPECT_THROW(WriteDrawing(*FullDocument(), blocked), FileError);
  EXPECT_THROW(WriteDrawing(*FullDocument(), dir.File("no/such/folder/x.ncz")), FileError);
  std::ifstream in(target);
  std::string contents((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(contents, "old contents");
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace kroki::cadhost
