// "kroki read" as a user runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "cadhost/cad_host.h"
#include "cadhost/files.h"
#include "db/database.h"
#include "host/host_app.h"
#include "test_support.h"

namespace kroki::cli {
namespace {

using testing::RunKroki;
using testing::ShellQuote;
using testing::TempDir;

// Runs the read command on generated sample projects and checks exit codes, printed text, the
// saved drawing and the ParselGeo table. The sample command goes first because it makes both the
// drawing and its database; a test may then alter the drawing, through CadHost or a Python script,
// before the read sees it. Unchanged write times stand for a file that was not saved, and
// ParcelAreas turns the table into a map that later tests examine. The last test needs no project,
// since its commands must fail.
TEST(KrokiReadCli, ReadsTheSampleAndSavesOnlyWhenTheDrawingChanged) {
  TempDir dir;
  const std::string drawing = dir.File("proje.ncz");
  const std::string db = dir.File("proje.kdb");
  ASSERT_EQ(RunKroki("sample --blocks 2 --seed 3 --db " + ShellQuote(db) + " " + ShellQuote(drawing)).exit_code, 0);

  // Give a line inside a parcel a tag: the read clears it and saves.
  cadhost::CadHost host;
  host.OpenDrawing(drawing);
  int tagged = -1;
  {
    host::HostScan scan = host.BeginScan(std::nullopt, {host.Layers().IndexOf("DETAY")}, {host::kTypeLine});
    host::HostObject line;
    ASSERT_TRUE(scan.NextObject(line));
    // The index is kept to find the same line again in the file once the read has saved it.
    tagged = scan.CurrentIndex();
    line.SetTag("101");
    host.ReplaceObject(tagged, line);
  }
  host.SaveDrawingAs(drawing);
  // Taken after the test's own save, so a later time can only come from kroki.
  const auto before = std::filesystem::last_write_time(drawing);

  // The tag is still waiting to be cleared here, so an unchanged time shows that --no-save held
  // back a real change, which the next run then saves.
  const auto no_save = RunKroki("read " + ShellQuote(drawing) + " --db " + ShellQuote(db) + " --no-save");
  ASSERT_EQ(no_save.exit_code, 0) << no_save.output;
  EXPECT_NE(no_save.output.find("Geometriler Yazıldı"), std::string::npos);
  EXPECT_EQ(std::filesystem::last_write_time(drawing), before);

  const auto read = RunKroki("read " + ShellQuote(drawing) + " --db " + ShellQuote(db));
  ASSERT_EQ(read.exit_code, 0) << read.output;
  EXPECT_NE(read.output.find("Saved"), std::string::npos);
  // Loaded from disk again, because host still holds the drawing with the tag.
  EXPECT_TRUE(cadhost::ReadDrawing(drawing)->Get(tagged).Tag().empty());
  db::Database database(db, "");
  EXPECT_GT(std::get<std::int64_t>(database.QueryValue("SELECT count(*) FROM ParselGeo")), 10);

  // Nothing changed now: the file is left alone.
  const auto after_save = std::filesystem::last_write_time(drawing);
  ASSERT_EQ(RunKroki("read " + ShellQuote(drawing) + " --db " + ShellQuote(db)).exit_code, 0);
  EXPECT_EQ(std::filesystem::last_write_time(drawing), after_save);
}

// Parcel areas as the read lists them, by name.
std::map<std::string, double> ParcelAreas(const std::string& db_path) {
  db::Database database(db_path, "");
  std::map<std::string, double> areas;
  // Rows that share an ADI leave one entry, the last one read, so the map's size counts names and
  // not rows.
  db::Statement rows = database.Prepare("SELECT ADI, ALAN FROM ParselGeo");
  while (rows.Step()) areas[rows.Text(0)] = rows.Double(1);
  return areas;
}

TEST(KrokiReadCli, OutlinesClosedByARepeatedVertexReadAsAreasAndStayAsDrawn) {
  // The sample as another CAD program would write it: every closed
  // polyline open, its first vertex repeated at the end.
  TempDir dir;
  const std::string drawing = dir.File("proje.ncz");
  const std::string db = dir.File("proje.kdb");
  ASSERT_EQ(RunKroki("sample --blocks 2 --seed 3 --db " + ShellQuote(db) + " " + ShellQuote(drawing)).exit_code, 0);
  const std::string closed = dir.File("closed.dxf");
  const std::string reopened = dir.File("reopened.dxf");
  ASSERT_EQ(RunKroki("convert " + ShellQuote(drawing) + " " + ShellQuote(closed)).exit_code, 0);
  const std::string script = ShellQuote(testing::SourcePath("tests/cli/reopen_polylines.py"));
  const auto rewrite =
      testing::Run(testing::Python() + " " + script + " " + ShellQuote(closed) + " " + ShellQuote(reopened));
  ASSERT_EQ(rewrite.exit_code, 0) << rewrite.output;
  // std::stoi reads the number at the start of the output and throws if there is none; more than
  // 10 shows that the script had outlines to rewrite.
  ASSERT_GT(std::stoi(rewrite.output), 10) << rewrite.output;

  const std::string closed_db = dir.File("closed.kdb");
  const std::string reopened_db = dir.File("reopened.kdb");
  // Each read gets its own copy, made before either runs, so neither finds the other's rows.
  std::filesystem::copy_file(db, closed_db);
  std::filesystem::copy_file(db, reopened_db);
  const auto read_closed = RunKroki("read " + ShellQuote(closed) + " --db " + ShellQuote(closed_db));
  ASSERT_EQ(read_closed.exit_code, 0) << read_closed.output;
  const auto read_reopened = RunKroki("read " + ShellQuote(reopened) + " --db " + ShellQuote(reopened_db));
  ASSERT_EQ(read_reopened.exit_code, 0) << read_reopened.output;

  const std::map<std::string, double> expected = ParcelAreas(closed_db);
  const std::map<std::string, double> found = ParcelAreas(reopened_db);
  ASSERT_GT(expected.size(), 10u);
  ASSERT_EQ(found.size(), expected.size());
  for (const auto& [name, area] : expected) {
    // Two zero areas would also agree, so the expected one must be positive first.
    ASSERT_GT(area, 0.0) << name;
    EXPECT_NEAR(found.at(name), area, 1e-6) << name;
  }

  // The read saved the drawing (it clears line tags): the outlines are
  // still open with their repeated vertex.
  const auto check = testing::Run(testing::Python() + " " + script + " --check " + ShellQuote(reopened));
  ASSERT_EQ(check.exit_code, 0) << check.output;
  // If the rewrite's first line was 25, the check must print "25 0": the same number, followed by
  // a zero.
  EXPECT_EQ(check.output, rewrite.output.substr(0, rewrite.output.find('\n')) + " 0\n");
}

TEST(KrokiReadCli, AParcelWithAVertexAtAnAbsurdCoordinateIsAFaultyObject) {
  TempDir dir;
  const std::string drawing = dir.File("proje.ncz");
  const std::string db = dir.File("proje.kdb");
  ASSERT_EQ(RunKroki("sample --blocks 2 --seed 3 --db " + ShellQuote(db) + " " + ShellQuote(drawing)).exit_code, 0);
  std::string name;
  int index = -1;
  {
    cadhost::CadHost host;
    host.OpenDrawing(drawing);
    host::HostScan scan = host.BeginScan(std::nullopt, {host.Layers().IndexOf("PARSEL")}, {host::kTypePolyline});
    host::HostObject parcel;
    ASSERT_TRUE(scan.NextObject(parcel));
    index = scan.CurrentIndex();
    name = parcel.Name();
    host::HostComplexPoly geometry = parcel.ComplexPolygon();
    // ring refers into the local geometry, so the edit reaches the file only through
    // SetComplexPolygon, ReplaceObject and SaveDrawingAs, in that order.
    host::HostPolyline& ring = geometry.MutableOuterRings().front();
    // 1e300 is still a finite double, so the read has to object to its range.
    ring.SetVertex(1, host::HostCoord(ring.Vertex(1).X(), 1e300));
    parcel.SetComplexPolygon(geometry);
    host.ReplaceObject(index, parcel);
    host.SaveDrawingAs(drawing);
  }
  const auto read = RunKroki("read " + ShellQuote(drawing) + " --db " + ShellQuote(db) + " --no-save");
  ASSERT_EQ(read.exit_code, 0) << read.output;
  // The leading space keeps "11 faulty objects" from matching.
  EXPECT_NE(read.output.find(" 1 faulty objects"), std::string::npos) << read.output;
  EXPECT_NE(read.output.find("PARSEL__Tabakasındaki " + name + "__ adlı obje hatalı!!! Koordinat aralık dışında"),
            std::string::npos)
      << read.output;
  // The comma ends the number: without it, index 12 would also match 123.
  EXPECT_NE(read.output.find("Obje No: " + std::to_string(index) + ","), std::string::npos) << read.output;
  const std::map<std::string, double> areas = ParcelAreas(db);
  EXPECT_GT(areas.size(), 10u);
  EXPECT_EQ(areas.count(name), 0u);
  for (const auto& [parcel, area] : areas) EXPECT_LT(area, 1e5) << parcel;
}

TEST(KrokiReadCli, BadArgumentsAndMissingFiles) {
  TempDir dir;
  EXPECT_EQ(RunKroki("read " + ShellQuote(dir.File("a.ncz"))).exit_code, 2);  // no --db
  // The arguments are complete here, so the failure comes from running the command: exit code 1
  // rather than 2, with the file named.
  const auto missing = RunKroki("read " + ShellQuote(dir.File("yok.ncz")) + " --db " + ShellQuote(dir.File("yok.kdb")));
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.output.find("yok.ncz"), std::string::npos) << missing.output;
}

}  // namespace
}  // namespace kroki::cli
