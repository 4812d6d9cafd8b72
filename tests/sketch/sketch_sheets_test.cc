/*
 * Checks three things against fixed expectations: which sheets of a block are listed and in what
 * order, how repeated giscodes are reported, and which giscodes may become the name of a sketch
 * file. The listing and duplicate tests read a project database that the fixture creates anew for
 * each test. The file name tests need no database, since they compare a returned string, or
 * nullopt for a refused giscode.
 */
#include "sketch/sketch_sheets.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "db/database.h"
#include "db/schema.h"
#include "test_support.h"

namespace kroki::sketch {
namespace {

// A project database whose sheet table holds these (giscode, adi) rows.
class SketchSheetsTest : public ::testing::Test {
 protected:
  // The rows go in out of sequence, so an answer in insertion order fails. Blocks 10 and 105 share
  // their first characters, and 105_4 is there twice with different adi values.
  void SetUp() override {
    path_ = dir_.File("proje.kdb");
    db::CreateProjectDatabase(path_, "");
    database_ = std::make_unique<db::Database>(path_, "");
    const std::pair<const char*, const char*> rows[] = {
        {"105_3", "105/7"}, {"105_1", "105/1"}, {"105_2", "105/4"}, {"105_10", "105/20"}, {"10_1", "10/1"},
        {"10_2", "10/3"},   {"106_2", "106/5"}, {"106_1", "106/1"}, {"105_4", "105/9"},   {"105_4", "105/11"},
    };
    // One prepared statement serves all the rows, so it is reset before each new pair of values is
    // bound.
    db::Statement insert = database_->Prepare("INSERT INTO parselkume (giscode, adi) VALUES (?1, ?2)");
    for (const auto& [giscode, name] : rows) {
      insert.Reset();
      insert.BindAll(std::string(giscode), std::string(name)).Run();
    }
  }

  // Keeps the order and the repeats that BlockSheets returns, because the tests compare both.
  std::vector<std::string> Giscodes(const std::string& block, const std::optional<SheetRange>& range) {
    std::vector<std::string> giscodes;
    for (const SketchSheet& sheet : BlockSheets(*database_, block, range)) giscodes.push_back(sheet.giscode);
    return giscodes;
  }

  // Members are destroyed in reverse order, so the database closes before its directory is
  // removed. Keep dir_ declared first.
  kroki::testing::TempDir dir_;
  std::string path_;
  std::unique_ptr<db::Database> database_;
};

struct ListCase {
  const char* label;
  const char* block;
  // nullopt asks for the whole block. Both bounds of a range belong to it: {2, 3} yields 105_2 and
  // 105_3.
  std::optional<SheetRange> range;
  std::vector<std::string> giscodes;
};

void PrintTo(const ListCase& c, std::ostream* out) { *out << c.label; }

class BlockSheetsTest : public SketchSheetsTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(BlockSheetsTest, ListsTheBlocksSheetsInSequenceOrder) {
  const ListCase& c = GetParam();
  EXPECT_EQ(Giscodes(c.block, c.range), c.giscodes);
}

// Sequence numbers compare as numbers: as text, 105_10 would come before 105_2, and the range 4 to
// 10 would be empty because "10" sorts before "4". The quote and percent cases expect an empty
// list, so the block has to match as a plain value and not as SQL or a pattern.
INSTANTIATE_TEST_SUITE_P(
    Blocks, BlockSheetsTest,
    ::testing::Values(
        ListCase{"whole_block", "105", std::nullopt, {"105_1", "105_2", "105_3", "105_4", "105_4", "105_10"}},
        ListCase{"range_two_to_three", "105", SheetRange{2, 3}, {"105_2", "105_3"}},
        ListCase{"range_bounds_are_numbers_not_texts", "105", SheetRange{4, 10}, {"105_4", "105_4", "105_10"}},
        ListCase{"block_10_keeps_to_its_own", "10", std::nullopt, {"10_1", "10_2"}},
        ListCase{"block_10_in_a_range_takes_no_sheet_of_105_or_106", "10", SheetRange{1, 1}, {"10_1"}},
        ListCase{"quote_in_block_is_a_value", "10' OR '1'='1", std::nullopt, {}},
        ListCase{"percent_is_no_wildcard", "%", std::nullopt, {}}),
    [](const auto& info) { return std::string(info.param.label); });

// Only 105_4 repeats among the ten rows, so one group is expected. Its warning has a heading with
// the count, then a line per row, with 105/9 before 105/11 although text order would reverse them.
TEST_F(SketchSheetsTest, DuplicateGiscodesAreWarnedWithEveryRow) {
  const std::vector<DuplicateGiscode> duplicates = FindDuplicateGiscodes(*database_);
  ASSERT_EQ(duplicates.size(), 1u);
  EXPECT_EQ(DuplicateWarningLines(duplicates[0]),
            (std::vector<std::string>{"**DİKKAT: 105_4 Nolu Kümeden 2 ADET VAR",
                                      "     ****Gis Bağlantı Anahtarı: 105_4 ****  Adı:105/9",
                                      "     ****Gis Bağlantı Anahtarı: 105_4 ****  Adı:105/11"}));
}

struct FileNameCase {
  const char* label;
  std::string folder;
  std::string giscode;
  std::optional<std::string> file;
};

// A giscode of this many bytes.
std::string KeyOfLength(std::size_t bytes) { return "105_" + std::string(bytes - 4, '2'); }

void PrintTo(const FileNameCase& c, std::ostream* out) { *out << c.label; }

class SketchFileNameTest : public ::testing::TestWithParam<FileNameCase> {};

TEST_P(SketchFileNameTest, StaysInTheOutputFolder) {
  const FileNameCase& c = GetParam();
  EXPECT_EQ(SketchFileName(c.folder, c.giscode), c.file);
}

// The folder is put before the giscode as it stands, so "/veri/Kroki" without a separator becomes
// the start of the file name. The limit counts that part too: 211 bytes plus ".ncz" make 215 and
// pass, while "Kroki" with 207 bytes and ".ncz" makes 216 and is refused, as is a giscode of 212
// bytes alone.
INSTANTIATE_TEST_SUITE_P(
    Giscodes, SketchFileNameTest,
    ::testing::Values(FileNameCase{"folder_with_separator", "/veri/kroki/", "105_2", "/veri/kroki/105_2.ncz"},
                      FileNameCase{"folder_without_separator", "/veri/Kroki", "105_2", "/veri/Kroki105_2.ncz"},
                      FileNameCase{"turkish_letters", "out/", "Çİ_1", "out/Çİ_1.ncz"},
                      FileNameCase{"slash", "out/", "../105_2", std::nullopt},
                      FileNameCase{"inner_slash", "out/", "105/2", std::nullopt},
                      FileNameCase{"backslash", "out/", "..\\105_2", std::nullopt},
                      FileNameCase{"dots_alone", "out/", "..", std::nullopt},
                      FileNameCase{"control_character", "out/", "105_2\n", std::nullopt},
                      FileNameCase{"colon", "out/", "C:105_2", std::nullopt},
                      FileNameCase{"empty", "out/", "", std::nullopt},
                      // The save's temporary beside the sketch needs room
                      // within the 255 bytes of a file name.
                      FileNameCase{"longest_name", "out/", KeyOfLength(211), "out/" + KeyOfLength(211) + ".ncz"},
                      FileNameCase{"name_too_long_for_the_save", "out/", KeyOfLength(212), std::nullopt},
                      FileNameCase{"name_too_long", "out/", KeyOfLength(300), std::nullopt},
                      FileNameCase{"folder_text_in_the_name", "out/Kroki", KeyOfLength(207), std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace kroki::sketch
