// "kroki read" as a user runs it.
#include <gtest/gtest.h>

#include <filesystem>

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
    tagged = scan.CurrentIndex();
    line.SetTag("101");
    host.ReplaceObject(tagged, line);
  }
  host.SaveDrawingAs(drawing);
  const auto before = std::filesystem::last_write_time(drawing);

  const auto no_save = RunKroki("read " + ShellQuote(drawing) + " --db " + ShellQuote(db) + " --no-save");
  ASSERT_EQ(no_save.exit_code, 0) << no_save.output;
  EXPECT_NE(no_save.output.find("Geometriler Yazıldı"), std::string::npos);
  EXPECT_EQ(std::filesystem::last_write_time(drawing), before);

  const auto read = RunKroki("read " + ShellQuote(drawing) + " --db " + ShellQuote(db));
  ASSERT_EQ(read.exit_code, 0) << read.output;
  EXPECT_NE(read.output.find("Saved"), std::string::npos);
  EXPECT_TRUE(cadhost::ReadDrawing(drawing)->Get(tagged).Tag().empty());
  db::Database database(db, "");
  EXPECT_GT(std::get<std::int64_t>(database.QueryValue("SELECT count(*) FROM ParselGeo")), 10);

  // Nothing changed now: the file is left alone.
  const auto after_save = std::filesystem::last_write_time(drawing);
  ASSERT_EQ(RunKroki("read " + ShellQuote(drawing) + " --db " + ShellQuote(db)).exit_code, 0);
  EXPECT_EQ(std::filesystem::last_write_time(drawing), after_save);
}

TEST(KrokiReadCli, BadArgumentsAndMissingFiles) {
  TempDir dir;
  EXPECT_EQ(RunKroki("read " + ShellQuote(dir.File("a.ncz"))).exit_code, 2);  // no --db
  const auto missing = RunKroki("read " + ShellQuote(dir.File("yok.ncz")) + " --db " + ShellQuote(dir.File("yok.kdb")));
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.output.find("yok.ncz"), std::string::npos) << missing.output;
}

}  // namespace
}  // namespace kroki::cli
