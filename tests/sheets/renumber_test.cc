/*
 * Checks the renumbering of a block's sheets: groups of parcels are ordered by their smallest
 * parcel number, the outlines are renamed and rekeyed in that order, and the sequence they had
 * before goes into Itr1 of the parcels they cover. The tests draw a block, open the workspace,
 * place outlines and call RenumberSheets, then compare the outlines, the table ParselGeo and the
 * log. A fault must end in one error box, with outlines and table as they were.
 */
#include "sheets/renumber.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "outline_fixture.h"
#include "sheets/outlines.h"

namespace kroki::sheets {
namespace {

// Itr1 and SetItr1 go through workspace_, so a test calls them only after OpenAndRead.
class RenumberSheetsTest : public OutlineFixture {
 protected:
  struct Sheet {
    std::string key;
    std::string tag;
    // Lets whole maps be compared at once, so that an extra or a missing outline fails as well as
    // a wrong key.
    bool operator==(const Sheet&) const = default;
    // The tag is quoted so that an empty one still shows in a failure message.
    friend void PrintTo(const Sheet& sheet, std::ostream* out) { *out << sheet.key << " tag \"" << sheet.tag << '"'; }
  };
  // Name -> key and tag of the outlines on "PARSELKUME".
  std::map<std::string, Sheet> Sheets() {
    // Keyed by name: of two outlines with the same name only the later one would show.
    std::map<std::string, Sheet> sheets;
    for (const auto& [index, outline] : ObjectsOn(kSheetLayer))
      sheets[outline.Name()] = {outline.GisKey(), outline.Tag()};
    return sheets;
  }
  // A parcel without a row and one whose Itr1 is NULL both read as nullopt.
  std::optional<std::int64_t> Itr1(const std::string& parcel) {
    db::Statement query = workspace_->Database().Prepare("SELECT Itr1 FROM ParselGeo WHERE ADI = ?1");
    query.BindAll(parcel);
    if (!query.Step() || query.IsNull(0)) return std::nullopt;
    return query.Int(0);
  }
  // There is no WHERE, so all parcels in the table get the value, also those the renumbering
  // should overwrite.
  void SetItr1(const std::optional<std::int64_t>& value) {
    db::Statement update = workspace_->Database().Prepare("UPDATE ParselGeo SET Itr1 = ?1");
    if (value) {
      update.BindAll(*value);
    } else {
      update.BindNull(1);
    }
    update.Run();
  }
};

TEST_F(RenumberSheetsTest, NamesSheetBySmallestParcel) {
  // Sheets as the division leaves them: heads 7, 12 (with 15 and 4) and
  // 20 (with 2), keyed by the heads' parcel order.
  DrawBlock("101", 0, {"12", "15", "4", "2", "20", "7"});
  app::Workspace& ws = OpenAndRead();
  for (const char* parcel : {"101/12", "101/15", "101/4", "101/2", "101/20", "101/7"}) WorkingCopy(parcel);
  // Joined before the outlines are drawn, so that six parcels give three sheets.
  JoinSheet("101/12", {"101/15", "101/4"});
  JoinSheet("101/20", {"101/2"});
  DrawSheetOutlines(ws, "101");
  // Heads are ordered as numbers: 7 comes before 12, where text order would put 101/12 first.
  ASSERT_EQ(Sheets(), (std::map<std::string, Sheet>{
                          {"101/7", {"101_1", ""}}, {"101/12", {"101_2", ""}}, {"101/20", {"101_3", ""}}}));
  SheetOutline("1010/5", "1010_1", Square(3, 0));  // another block, same prefix

  // Taken after the setup, so LogSince gives the lines of the renumbering alone.
  const std::size_t before = ui_.LogLines().size();
  RenumberSheets(ws, "101");
  // The smallest parcels are 2 in the old third sheet, 4 in the second and 7 in the first, so the
  // order turns round: 101/20 becomes 101/2 with key 101_1, and 101/7 moves from 101_1 to 101_3.
  EXPECT_EQ(
      Sheets(),
      (std::map<std::string, Sheet>{
          {"101/2", {"101_1", ""}}, {"101/4", {"101_2", ""}}, {"101/7", {"101_3", ""}}, {"1010/5", {"1010_1", ""}}}));
  // Itr1 keeps the sequence each parcel's sheet had before.
  const std::map<std::string, std::int64_t> carried = {{"101/12", 2}, {"101/15", 2}, {"101/4", 2},
                                                       {"101/7", 1},  {"101/20", 3}, {"101/2", 3}};
  for (const auto& [parcel, sequence] : carried) EXPECT_EQ(Itr1(parcel), sequence) << parcel;

  const std::vector<std::string> lines = LogSince(before);
  // Fatal, because both lines are read by index next: the start with its time and the end with the
  // number of groups.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex("Yeniden Numaralandırma Başladı: "
                                                    "\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d")))
      << lines[0];
  EXPECT_EQ(lines[1], "Yeniden Numaralandırma Tamamlandı. Bölme Adedi: 3");
  EXPECT_TRUE(ui_.Errors().empty());
}

// Parcel 1's number lies outside the only outline (over parcels 2 and 3):
// its Itr1 stays whatever it was; its group still takes the first number.
class NumberOutsideOutlines : public RenumberSheetsTest,
                              public ::testing::WithParamInterface<std::optional<std::int64_t>> {};

TEST_P(NumberOutsideOutlines, LeavesItr1Unchanged) {
  DrawBlock("101", 0, {"1", "2", "3"});
  app::Workspace& ws = OpenAndRead();
  SheetOutline("101/3", "101_1", Square(0, 1, 1, 2));
  // 9 is no sequence that occurs here, so a value left alone can be told from one that was
  // written.
  SetItr1(GetParam());
  RenumberSheets(ws, "101");
  EXPECT_EQ(Itr1("101/1"), GetParam());
  // Parcels 2 and 3 take 1, the sequence in the old key 101_1, whatever they held before.
  EXPECT_EQ(Itr1("101/2"), 1);
  EXPECT_EQ(Itr1("101/3"), 1);
  // Parcel 1's group uses up 101_1 with no outline to carry it, so the sheet gets 101_2 and is
  // renamed after parcel 2, its smallest. Both groups are counted in the log.
  EXPECT_EQ(Sheets(), (std::map<std::string, Sheet>{{"101/2", {"101_2", ""}}}));
  EXPECT_EQ(ui_.LogLines().back(), "Yeniden Numaralandırma Tamamlandı. Bölme Adedi: 2");
}

INSTANTIATE_TEST_SUITE_P(RenumberSheets, NumberOutsideOutlines,
                         ::testing::Values(std::nullopt, std::optional<std::int64_t>(9)),
                         [](const auto& info) { return info.param ? "numbered_before" : "never_numbered"; });

TEST_F(RenumberSheetsTest, BlockWithoutParcelsCountsNoGroups) {
  DrawBlock("101", 0, {"1"});
  app::Workspace& ws = OpenAndRead();
  // Block 77 was never drawn; the run still ends with its closing line.
  RenumberSheets(ws, "77");
  EXPECT_EQ(ui_.LogLines().back(), "Yeniden Numaralandırma Tamamlandı. Bölme Adedi: 0");
}

// In each case the first entry is good and the second faulty, so a run that wrote while it was
// still reading would show in the first.
struct FaultCase {
  const char* label;
  std::vector<std::string> parcels;  // one outline over each, keyed in turn
  std::vector<std::string> keys;
  std::string named;  // a text the error box must name
};

// Without it gtest would list the parameter as raw bytes.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.label; }

class RenumberFaults : public RenumberSheetsTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(RenumberFaults, ShowTheErrorBoxAndChangeNothing) {
  const FaultCase& c = GetParam();
  DrawBlock("101", 0, c.parcels);
  app::Workspace& ws = OpenAndRead();
  std::map<std::string, Sheet> sheets;
  // Outline i stands over parcel i, so a case needs at least as many parcels as keys.
  for (std::size_t i = 0; i < c.keys.size(); ++i) {
    const std::string name = "101/" + c.parcels[i];
    SheetOutline(name, c.keys[i], Square(0, static_cast<double>(i)));
    sheets[name] = {c.keys[i], ""};
  }
  const std::size_t before = ui_.LogLines().size();
  RenumberSheets(ws, "101");
  // Fatal, because the box's text is read from index 0 next.
  ASSERT_EQ(ui_.Errors().size(), 1u);
  const std::string& box = ui_.Errors()[0];
  EXPECT_TRUE(box.starts_with("Sıralama esnasında hata oluştu..")) << box;
  EXPECT_NE(box.find(c.named), std::string::npos) << box;
  EXPECT_EQ(LogSince(before).size(), 1u);  // the start line only
  EXPECT_EQ(Sheets(), sheets);
  for (const std::string& parcel : c.parcels) EXPECT_EQ(Itr1("101/" + parcel), std::nullopt) << parcel;
}

// 2A is no whole number as a parcel, nor is x as the sequence after the underscore. The labels
// become part of the test names, so they hold only letters and underscores.
INSTANTIATE_TEST_SUITE_P(RenumberSheets, RenumberFaults,
                         ::testing::Values(FaultCase{"parcel_number_not_whole", {"1", "2A"}, {"101_1", "101_2"}, "2A"},
                                           FaultCase{"key_without_sequence", {"1", "2"}, {"101_1", "101_x"}, "101_x"}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace kroki::sheets
