/*
 * Checks that a drawing saved as an SQLite file reads back unchanged, and how reading and saving
 * behave when something is wrong. Most tests save the document built by FullDocument into a fresh
 * temporary folder, alter the closed file with SQL or by cutting bytes, and read it again. Damage
 * to the file's structure must raise FileError with the path in its message, while a number that
 * is not finite costs only its object, which is then listed in ReadProblems. The last tests cover
 * saving: what a failed save leaves behind and which old temporaries a successful one removes.
 */
#include "cadhost/ncz.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cadhost/files.h"
#include "cadhost/same_document.h"
#include "host/drawing_units.h"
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
  // Sits between the two layers that stay, so that deleting it at the end leaves a gap in the
  // layer slots.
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
  // Two outer rings and one hole, so the stored outer count is 2 and the hole count 1. The first
  // vertex has fractions and a height, which shows whether coordinates keep their full precision
  // and their third value. The damage cases further down overwrite the counts and the first x of
  // this very polygon.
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
  // The repeated vertex (1, 1) and the open flag must both survive: a writer or reader that drops
  // duplicates or closes rings would fail the comparison.
  open.SetPolyline(HostPolyline({HostCoord(0, 0), HostCoord(1, 1), HostCoord(1, 1), HostCoord(2, 0)}, false));
  document->Add(open);

  // No object was put on this layer, so only its slot goes. The index in texts stays valid after
  // the deletion, and the next line relies on that.
  document->DeleteLayer(gone);
  document->SetCurrentLayer(texts);
  return document;
}

using testing::ExpectSameDocument;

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

  // make receives the path to create, and message is the part of the error text that tells this
  // refusal from the others.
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
      // Reached only when nothing was thrown. An exception of another type passes the handler
      // below and fails the test as well.
      ADD_FAILURE() << c.name << " was read";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// Unlike SetVersion, takes a whole script, statements separated by semicolons, and reports
// SQLite's own message when one fails.
void ExecSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  // Copied before the buffer is freed; error stays null when the script succeeds.
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  // Checked last, because a failing ASSERT returns at once and would skip the free and the close
  // above.
  ASSERT_EQ(result, SQLITE_OK) << message;
}

// A damaged drawing: made from a good one by SQL or by cutting bytes off.
// Counts and indices that the store would allocate for are bounded by what
// the file holds; the tables must be tables of the known columns.
struct DamagedNczCase {
  const char* name;
  std::string sql;         // run on a copy of a good drawing, or ""
  std::uintmax_t cut = 0;  // bytes cut off the end
  const char* detail;      // expected in the message, with the path
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const DamagedNczCase& c, std::ostream* out) { *out << c.name; }

class NczDamagedTest : public ::testing::TestWithParam<DamagedNczCase> {};

TEST_P(NczDamagedTest, IsRefusedWithAMessageNamingTheFile) {
  testing::TempDir dir;
  const std::string path = dir.File("damaged.ncz");
  WriteDrawing(*FullDocument(), path);
  // SQL comes before the cut: the script needs an intact database to open, and the size has to be
  // taken from the file as the script left it.
  if (!GetParam().sql.empty()) ExecSql(path, GetParam().sql);
  if (GetParam().cut > 0) {
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - GetParam().cut);
  }
  try {
    ReadDrawing(path);
    ADD_FAILURE() << "the damaged drawing was read";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(GetParam().detail), std::string::npos) << e.what();
  }
}

// The geometry blob: outer count, hole count, then per ring flags and
// vertex count (int32 each) at bytes 9..16, the first x at 17..24.
const char* const kFirstArea = "(SELECT min(idx) FROM objects WHERE geometry IS NOT NULL)";

// SQLite's substr counts from 1, so keeping bytes 1 to 4 and going on at 9 replaces bytes 5 to 8,
// the hole count. The integers are little-endian: FFFFFF7F reads as 2147483647. Index 4294967299
// is 2^32 + 3 and would turn into a harmless-looking 3 if it were narrowed to 32 bits before the
// range check. The view offers the same columns as the table and must still be refused. The names
// become parts of test names, so they have to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Ncz, NczDamagedTest,
    ::testing::Values(
        DamagedNczCase{"ObjectIndexOfTwoBillion", "UPDATE objects SET idx = 2000000000 WHERE idx = 1", 0,
                       "out of range"},
        DamagedNczCase{"ObjectIndexBeyondInt", "UPDATE objects SET idx = 4294967299 WHERE idx = 1", 0, "out of range"},
        DamagedNczCase{"NextIndexOfIntMax", "UPDATE drawing SET value = 2147483647 WHERE key = 'next_index'", 0,
                       "next index"},
        DamagedNczCase{"LayerSlotsOfTwoBillion", "UPDATE drawing SET value = 2000000000 WHERE key = 'layer_slots'", 0,
                       "layer slots"},
        DamagedNczCase{"LayerIndexOfTwoBillion", "UPDATE layers SET idx = 2000000000 WHERE name = 'MALİK'", 0,
                       "layer index"},
        DamagedNczCase{
            "OuterRingCountOfIntMax",
            std::string("UPDATE objects SET geometry = X'FFFFFF7F' || substr(geometry, 5) WHERE idx = ") + kFirstArea,
            0, "damaged geometry"},
        DamagedNczCase{"HoleCountOfIntMax",
                       std::string("UPDATE objects SET geometry = substr(geometry, 1, 4) || X'FFFFFF7F' || "
                                   "substr(geometry, 9) WHERE idx = ") +
                           kFirstArea,
                       0, "damaged geometry"},
        DamagedNczCase{"VertexCountOfIntMax",
                       std::string("UPDATE objects SET geometry = substr(geometry, 1, 12) || X'FFFFFF7F' || "
                                   "substr(geometry, 17) WHERE idx = ") +
                           kFirstArea,
                       0, "damaged geometry"},
        DamagedNczCase{"ObjectsIsAView",
                       "ALTER TABLE objects RENAME TO kept; CREATE VIEW objects AS SELECT * FROM kept", 0,
                       "not a plain table"},
        DamagedNczCase{"ObjectsHasTwoColumns",
                       "ALTER TABLE objects RENAME TO kept; CREATE TABLE objects (idx INTEGER PRIMARY KEY, type "
                       "INTEGER); INSERT INTO objects SELECT idx, type FROM kept",
                       0, "columns"},
        DamagedNczCase{"DrawingTableMissing", "DROP TABLE drawing", 0, "missing"},
        DamagedNczCase{"UnitsOfInches", "UPDATE drawing SET value = 1 WHERE key = 'units'", 0, "drawing units 1"},
        DamagedNczCase{"LastByteMissing", "", 1, "cut short"},
        DamagedNczCase{"LastPageMissing", "", 8192, "cut short"}),
    [](const auto& info) { return std::string(info.param.name); });

// Numbers that are not finite (SQLite stores infinities; a blob holds any
// bytes): the object is left out and listed, the rest is read.
struct NonFiniteNczCase {
  const char* name;
  // Must change exactly one object, since the test expects the count to fall by one and a single
  // problem to be listed.
  std::string sql;
};

void PrintTo(const NonFiniteNczCase& c, std::ostream* out) { *out << c.name; }

class NczNonFiniteTest : public ::testing::TestWithParam<NonFiniteNczCase> {};

// Reading must succeed here, in contrast to the damaged files above; an exception would fail the
// test.
TEST_P(NczNonFiniteTest, LeavesTheObjectOutAndListsIt) {
  testing::TempDir dir;
  const std::string path = dir.File("values.ncz");
  const std::unique_ptr<Document> original = FullDocument();
  WriteDrawing(*original, path);
  ExecSql(path, GetParam().sql);
  const std::unique_ptr<Document> read = ReadDrawing(path);
  EXPECT_EQ(read->ObjectCount(), original->ObjectCount() - 1);
  // Has to hold before the element is used below.
  ASSERT_EQ(read->ReadProblems().size(), 1u);
  EXPECT_NE(read->ReadProblems()[0].find(path), std::string::npos) << read->ReadProblems()[0];
  EXPECT_NE(read->ReadProblems()[0].find("not a finite number"), std::string::npos) << read->ReadProblems()[0];
}

// 1e999 is too large for a double, so SQLite stores infinity. In the blob, bytes 17 to 24 are
// replaced, the first x of the first ring: read as a little-endian double, 000000000000F87F is a
// NaN and 000000000000F07F is positive infinity. NaN is tried only in the blob because SQLite
// turns a NaN in a number column into NULL.
INSTANTIATE_TEST_SUITE_P(
    Ncz, NczNonFiniteTest,
    ::testing::Values(
        NonFiniteNczCase{"InfinitePointX", "UPDATE objects SET x1 = 1e999 WHERE type = 1"},
        NonFiniteNczCase{"NegativeInfiniteRadius", "UPDATE objects SET radius = -1e999 WHERE type = 3"},
        NonFiniteNczCase{"NanVertexInTheBlob",
                         std::string("UPDATE objects SET geometry = substr(geometry, 1, 16) || X'000000000000F87F' || "
                                     "substr(geometry, 25) WHERE idx = ") +
                             kFirstArea},
        NonFiniteNczCase{"InfiniteVertexInTheBlob",
                         std::string("UPDATE objects SET geometry = substr(geometry, 1, 16) || X'000000000000F07F' || "
                                     "substr(geometry, 25) WHERE idx = ") +
                             kFirstArea}),
    [](const auto& info) { return std::string(info.param.name); });

// What a unit of the drawing stands for is kept by the file; a file
// written before drawings had units (no such record) is in metres.
TEST(Ncz, KeepsTheDrawingUnitsAndReadsAnEarlierFileAsMetres) {
  testing::TempDir dir;
  const std::string path = dir.File("units.ncz");
  const std::unique_ptr<Document> original = FullDocument();
  // Differs from the metres expected at the end, so that result can only come from the missing
  // record and not from a stored value.
  original->SetUnits(host::DrawingUnits::kMillimetres);
  WriteDrawing(*original, path);
  const std::unique_ptr<Document> read = ReadDrawing(path);
  EXPECT_EQ(read->Units(), host::DrawingUnits::kMillimetres);
  ExpectSameDocument(*original, *read);

  ExecSql(path, "DELETE FROM drawing WHERE key = 'units'");
  EXPECT_EQ(ReadDrawing(path)->Units(), host::DrawingUnits::kMetres);
}

TEST(Ncz, FailedSaveLeavesTheTargetAndNoTemporaryFile) {
  testing::TempDir dir;
  const std::string target = dir.File("kept.ncz");
  // The one regular file in the folder before the saves, so a temporary left behind would raise
  // the count at the end to 2.
  std::ofstream(target) << "old contents";
  // A directory in the way of the temporary file's rename target makes the
  // save fail after the temporary file was written.
  const std::string blocked = dir.File("blocked.ncz");
  std::filesystem::create_directory(blocked);
  // Keeps the blocking directory from being empty, so it cannot simply be replaced.
  std::filesystem::create_directory(blocked + "/inside");
  EXPECT_THROW(WriteDrawing(*FullDocument(), blocked), FileError);
  // Fails at an earlier stage than the save above: the folder does not exist, so no temporary can
  // be created in it.
  EXPECT_THROW(WriteDrawing(*FullDocument(), dir.File("no/such/folder/x.ncz")), FileError);
  std::ifstream in(target);
  std::string contents((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(contents, "old contents");
  int files = 0;
  // The listing does not descend, and the blocking directory itself adds 0.
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
}

// Temporaries that saves of earlier versions left (".NAME.tmpDIGITS.EXT")
// go with the first save into their folder, whichever drawing they belong
// to; files of other shapes stay.
TEST(Ncz, SaveRemovesTheTemporariesOfEarlierVersions) {
  testing::TempDir dir;
  // None of these belongs to the drawing saved below, which shows that the clean-up goes by the
  // shape of the name and covers .dxf as well as .ncz.
  const std::vector<std::string> old = {".101_1.ncz.tmp12.ncz", ".101_2.ncz.tmp7.ncz", ".proje.dxf.tmp3.dxf"};
  const std::vector<std::string> kept = {
      ".101_1.ncz.tmp.ncz",      // no digits
      ".101_1.ncz.tmp1a.ncz",    // not only digits
      ".101_1.pdf.tmp12.pdf",    // not a drawing's
      ".101_1.ncz.tmp12.dxf",    // extensions that differ
      "101_1.ncz.tmp12.ncz",     // not hidden
      ".101_1.ncz.kroki-tmp-1",  // this version's own, removed elsewhere
  };
  for (const std::string& name : old) std::ofstream(dir.File(name)) << "x";
  for (const std::string& name : kept) std::ofstream(dir.File(name)) << "x";
  // This single save has to trigger the clean-up; nothing else in the test removes files.
  WriteDrawing(*FullDocument(), dir.File("yeni.ncz"));
  for (const std::string& name : old) EXPECT_FALSE(std::filesystem::exists(dir.File(name))) << name;
  for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(dir.File(name))) << name;
}

}  // namespace
}  // namespace kroki::cadhost
