/*
 * Checks how FillTitleBlock turns the placeholder texts of a drawing into the values of a sheet. A
 * test places placeholders on the field layer, sets FIRMA columns where it needs them, calls
 * FillTitleBlock and then reads the drawing and the log back. A simple value replaces the text of
 * its placeholder, while the pafta is written as separate text objects and leaves its placeholder
 * empty. Layer and object indices belong to the current document, so a new document needs its
 * layer and placeholders added again.
 */
#include "sketch/title_block.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "sketch/default_template.h"
#include "sketch_fixture.h"

namespace kroki::sketch {
namespace {

using host::HostCoord;
using host::HostObject;

// A session on the project database with a fresh drawing standing in for
// the sketch opened from its template.
class TitleBlockTest : public testing::SketchTest {
 protected:
  // The order matters: the session is opened first, then the fresh drawing becomes the current
  // one, and only then is the field layer added, so that fields_ refers to that drawing.
  void SetUp() override {
    SketchTest::SetUp();
    Open();
    host_.NewDocument();
    fields_ = host_.Layers().AddLayer("SABLON_ALAN", 5);
  }

  // Returns the index of the new object, by which TextAt reads the same text after filling.
  int Placeholder(const std::string& text, const HostCoord& at = HostCoord(1200.0, 1300.0),
                  const std::string& justification = "L") {
    return host_.AddObject(host_.MakeTextObject(at, text, 0, 1, 2.0, 0.0, justification, fields_));
  }

  std::string TextAt(int index) { return host_.ReadObject(index).TextValue(); }

  // The texts on the field layer other than the placeholder at `index`.
  std::vector<HostObject> OtherTexts(int index) {
    std::vector<HostObject> texts;
    // Scans only texts on the field layer, so the pafta lines are found only if they are written
    // on the layer of their placeholder.
    host::HostScan scan = host_.BeginScan(std::nullopt, {fields_}, {host::kTypeText});
    HostObject text;
    while (scan.NextObject(text)) {
      if (scan.CurrentIndex() != index) texts.push_back(text);
    }
    return texts;
  }

  int fields_ = -1;
};

struct PlaceholderCase {
  const char* label;
  const char* text;    // the template text
  const char* column;  // a FIRMA column set before filling ("" for none)
  const char* value;   // its value
  const char* filled;  // the text afterwards
};

void PrintTo(const PlaceholderCase& c, std::ostream* out) { *out << c.label; }

class PlaceholderTest : public TitleBlockTest, public ::testing::WithParamInterface<PlaceholderCase> {};

TEST_P(PlaceholderTest, ReplacesOnlyAWholeExactPlaceholder) {
  const PlaceholderCase& c = GetParam();
  // Cases without a column take their value from the arguments of FillTitleBlock, such as "105"
  // for $ADANO and "3/7" for $KRKNO, or end up empty.
  if (*c.column != '\0') SetProfile(c.column, std::string(c.value));
  const int index = Placeholder(c.text);
  FillTitleBlock(*ws_, "Q26-A-06-A-3", "105", "3/7");
  EXPECT_EQ(TextAt(index), c.filled);
}

// A text counts as a placeholder only when all of it matches: a trailing blank, lower case or
// surrounding words leave it as it was. $IL is also the beginning of $ILCE, so a match by prefix
// would confuse the two. Dates come out as day.month.year with two-digit days, whether stored as
// 1.02.2020 or 2020-02-01.
INSTANTIATE_TEST_SUITE_P(
    Placeholders, PlaceholderTest,
    ::testing::Values(
        PlaceholderCase{"district", "$ILCE", "ILCE", "Çankaya", "Çankaya"},
        PlaceholderCase{"district_with_a_trailing_blank_is_not_replaced", "$ILCE ", "ILCE", "Çankaya", "$ILCE "},
        PlaceholderCase{"lower_case_is_not_replaced", "$ilce", "ILCE", "Çankaya", "$ilce"},
        PlaceholderCase{"part_of_a_text_is_not_replaced", "İlçe: $ILCE", "ILCE", "Çankaya", "İlçe: $ILCE"},
        PlaceholderCase{"province_is_not_taken_for_the_district", "$IL", "IL", "Ankara", "Ankara"},
        PlaceholderCase{"technician", "$TEKNISYEN", "KADASTRO_TKN", "Ayşe Yılmaz", "Ayşe Yılmaz"},
        PlaceholderCase{"cadastre_control", "$TSRKONTROL", "KADASTRO_KONTROL", "Zeynep Arslan", "Zeynep Arslan"},
        PlaceholderCase{"engineer", "$DUZMUHENDIS", "HAZIRLAYAN_MUH", "Okan Güneş", "Okan Güneş"},
        PlaceholderCase{"drafter", "$TERSIMAT", "TERSIMAT_YAPAN", "Selin Koç", "Selin Koç"},
        PlaceholderCase{"block_number", "$ADANO", "", "", "105"},
        PlaceholderCase{"sheet_label", "$KRKNO", "", "", "3/7"},
        PlaceholderCase{"preparation_date_one_digit_day", "$TARIHHAZIR", "TARIH", "1.02.2020", "01.02.2020"},
        PlaceholderCase{"signature_date_two_digit_day_stays", "$TARIHIMZA", "TARIH_IMZA", "10.02.2020", "10.02.2020"},
        PlaceholderCase{"control_date_from_the_database_form", "$TARIHKONTROL", "TARIH_KONTROL", "2020-02-01",
                        "01.02.2020"},
        PlaceholderCase{"boundary_date", "$TARIHSINIR", "SINIRTARIH", "2019-11-30", "30.11.2019"},
        PlaceholderCase{"pafta_placeholder_becomes_empty", "$PFT", "", "", ""},
        PlaceholderCase{"coordinate_column_becomes_empty", "$KX", "", "", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// The 80 characters break into lines of 33, 30 and 15, and the two blanks at the breaks make up
// the rest. X is the vertical axis here: with the anchor at X 1300-free 1200, the lines lie at
// 1200, 1197 and 1194 while Y stays the same.
TEST_F(TitleBlockTest, AnEightyCharacterPaftaBecomesThreeLinesThreeApartFromTheAnchorDown) {
  const HostCoord anchor(1200.0, 1300.0);
  const int index = Placeholder("$PFT", anchor, "TL");
  const std::string pafta = "Ankara Q26 A 06 A 3 pafta ile Q26 A 06 B 4 pafta ve Q26 A 07 C 1 paftalari arasi";
  ASSERT_EQ(pafta.size(), 80u);
  FillTitleBlock(*ws_, pafta, "105", "3/7");

  EXPECT_EQ(TextAt(index), "");
  const std::vector<HostObject> lines = OtherTexts(index);
  ASSERT_EQ(lines.size(), 3u);
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const HostObject& line = lines[i];
    EXPECT_NEAR(line.Point1().X(), anchor.X() - 3.0 * static_cast<double>(i), 1e-9) << i;
    EXPECT_NEAR(line.Point1().Y(), anchor.Y(), 1e-9) << i;
    EXPECT_DOUBLE_EQ(line.TextHeight(), 1.5);
    EXPECT_DOUBLE_EQ(line.TextAngle(), 0.0);
    EXPECT_EQ(line.Justification(), "TL");
    // The pafta is plain ASCII, so its size in bytes is also its number of characters.
    EXPECT_LE(line.TextValue().size(), 33u);
    joined += (i ? " " : "") + line.TextValue();
  }
  // Joining with single blanks must give the input back, which shows that a break consumes just
  // the blank it falls on and that the lines come in reading order.
  EXPECT_EQ(joined, pafta);
}

// A map sheet drawn without a name adds an empty name to the sheet's
// pafta ("Q26-A, " or, for two of them, ", "): the field shows the names
// there are and no stray comma.
struct UnnamedMapSheetCase {
  const char* label;
  const char* pafta;               // as the sheet table holds it
  std::vector<std::string> shown;  // the pafta lines written
};

void PrintTo(const UnnamedMapSheetCase& c, std::ostream* out) { *out << c.label; }

class UnnamedMapSheetTest : public TitleBlockTest, public ::testing::WithParamInterface<UnnamedMapSheetCase> {};

TEST_P(UnnamedMapSheetTest, LeavesNoEmptyNameInThePaftaField) {
  const int index = Placeholder("$PFT");
  FillTitleBlock(*ws_, GetParam().pafta, "105", "3/7");
  std::vector<std::string> shown;
  for (const HostObject& line : OtherTexts(index)) shown.push_back(line.TextValue());
  EXPECT_EQ(shown, GetParam().shown);
  EXPECT_EQ(TextAt(index), "");
}

// Names that are empty or only blanks drop out, and the others are joined again with a comma and a
// blank: "Q26-A, , Q26-B" gives the single line "Q26-A, Q26-B". When no name is left, no text
// object is written at all.
INSTANTIATE_TEST_SUITE_P(
    Paftas, UnnamedMapSheetTest,
    ::testing::Values(UnnamedMapSheetCase{"two_sheets_without_names", ", ", {}},
                      UnnamedMapSheetCase{"unnamed_sheet_last", "Q26-A-06-A-3, ", {"Q26-A-06-A-3"}},
                      UnnamedMapSheetCase{"unnamed_sheet_first", ", Q26-A-06-B-4", {"Q26-A-06-B-4"}},
                      UnnamedMapSheetCase{"unnamed_sheet_between", "Q26-A, , Q26-B", {"Q26-A, Q26-B"}},
                      UnnamedMapSheetCase{"name_of_blanks", "Q26-A,  , Q26-B", {"Q26-A, Q26-B"}}),
    [](const auto& info) { return std::string(info.param.label); });

// The factor 5.0 multiplies both the height and the spacing: 1.5 becomes 7.5 and 3.0 becomes 15.
// The line width in characters does not change, so the 41 characters still make two lines.
TEST_F(TitleBlockTest, PaftaLinesGrowWithATemplateMovedOntoTheSheet) {
  const HostCoord anchor(1200.0, 1300.0);
  const int index = Placeholder("$PFT", anchor);
  FillTitleBlock(*ws_, "Q26 A 06 A 3 pafta ile Q26 A 06 B 4 pafta", "105", "1/1", TitleBlockOptions{5.0, nullptr});
  const std::vector<HostObject> lines = OtherTexts(index);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_DOUBLE_EQ(lines[0].TextHeight(), 7.5);
  EXPECT_NEAR(lines[1].Point1().X(), anchor.X() - 15.0, 1e-9);
}

// The column placeholders are emptied by filling, so the returned anchors are what keeps their
// positions. Each anchor is optional and has to be checked before it is dereferenced.
TEST_F(TitleBlockTest, KeepsTheAnchorsOfTheCoordinateTableColumns) {
  Placeholder("$NO", HostCoord(1100.0, 1320.0));
  Placeholder("$KX", HostCoord(1100.0, 1352.0));
  Placeholder("$KY", HostCoord(1100.0, 1388.0));
  const TitleBlockAnchors anchors = FillTitleBlock(*ws_, "", "105", "1/1");
  ASSERT_TRUE(anchors.no && anchors.kx && anchors.ky);
  EXPECT_EQ(*anchors.no, HostCoord(1100.0, 1320.0));
  EXPECT_EQ(*anchors.kx, HostCoord(1100.0, 1352.0));
  EXPECT_EQ(*anchors.ky, HostCoord(1100.0, 1388.0));
}

TEST_F(TitleBlockTest, EveryPlaceholderOfTheDefaultTemplateIsFilled) {
  DrawDefaultTemplate(host_);
  FillTitleBlock(*ws_, "Q26-A-06-A-3", "105", "3/7");
  // The begin and end come from two separate calls, so TitleBlockPlaceholders has to refer to the
  // same list each time.
  const std::set<std::string> placeholders(TitleBlockPlaceholders().begin(), TitleBlockPlaceholders().end());
  // No layer is named here, unlike in OtherTexts, since the template's placeholders need not lie
  // on the field layer of the fixture.
  host::HostScan scan = host_.BeginScan(std::nullopt, {}, {host::kTypeText});
  HostObject text;
  while (scan.NextObject(text)) EXPECT_EQ(placeholders.count(text.TextValue()), 0u) << text.TextValue();
}

struct TitleBadTextCase {
  const char* label;
  std::string stored;  // MUHTAR as the database holds it
  std::string written;
  std::string logged;  // a part of the log line
};

void PrintTo(const TitleBadTextCase& c, std::ostream* out) { *out << c.label; }

class BadTextTest : public TitleBlockTest, public ::testing::WithParamInterface<TitleBadTextCase> {};

// A value that needs mending must not stop the filling: the province beside it is still written.
// The log line names the placeholder and the column, so the faulty setting can be found.
TEST_P(BadTextTest, IsWrittenAsFarAsItCanBeShownAndLogged) {
  const TitleBadTextCase& c = GetParam();
  SetProfile("MUHTAR", c.stored);
  SetProfile("IL", std::string("Ankara"));
  const int headman = Placeholder("$MUHTAR");
  const int province = Placeholder("$IL");
  FillTitleBlock(*ws_, "Q26", "105", "1/1");
  EXPECT_EQ(TextAt(headman), c.written);
  EXPECT_EQ(TextAt(province), "Ankara");  // the rest of the title block is filled
  EXPECT_TRUE(Logged("Antet $MUHTAR (MUHTAR): " + c.logged)) << ui_.LogLines().back();
}

// A carriage return with a line feed becomes one blank, and the bell character disappears. The
// overlong name keeps 49 characters and gets an ellipsis, 50 in all. The literal with \xFE is
// split because a hex escape would otherwise take the following "e" as another digit.
INSTANTIATE_TEST_SUITE_P(Texts, BadTextTest,
                         ::testing::Values(TitleBadTextCase{"empty", "", "", "boş"},
                                           TitleBadTextCase{"control_characters", "Mehmet\r\nDemir\x07", "Mehmet Demir",
                                                            "gösterilemeyen denetim"},
                                           TitleBadTextCase{"invalid_utf8",
                                                            "Ay\xFE"
                                                            "e Kaya",
                                                            "Ay\xEF\xBF\xBD"
                                                            "e Kaya",
                                                            "geçersiz"},
                                           TitleBadTextCase{"overlong", std::string(80, 'M'),
                                                            std::string(49, 'M') + "…", "çok uzun"}),
                         [](const auto& info) { return std::string(info.param.label); });

// The pafta is an argument and not a column, so its log line names the block and sheet instead.
// Both mends, the dropped control character and the replaced byte, go into one line.
TEST_F(TitleBlockTest, ABadPaftaIsWrittenAsFarAsItCanBeShownAndLogged) {
  const int index = Placeholder("$PFT");
  FillTitleBlock(*ws_, "Q26\x01-A\xFF", "105", "3/7");
  const std::vector<HostObject> lines = OtherTexts(index);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].TextValue(), "Q26-A\xEF\xBF\xBD");
  EXPECT_TRUE(Logged("Antet $PFT (pafta, 105 3/7): gösterilemeyen denetim karakterleri çıkarıldı, geçersiz"));
}

// The caller owns the set of logged texts and passes the same one for all three sketches. This
// shared set is what lets a later call know that the $MUHTAR line was already written.
TEST_F(TitleBlockTest, ASettingsTextMendedOnEverySketchIsLoggedOncePerRun) {
  std::set<std::string> logged;
  const auto count = [&] {
    int n = 0;
    // Searching backwards from position 0 can match only at the start, so this counts the lines
    // that begin with the field name.
    for (const std::string& line : ui_.LogLines()) n += line.rfind("Antet $MUHTAR", 0) == 0 ? 1 : 0;
    return n;
  };
  for (int sketch = 0; sketch < 3; ++sketch) {
    host_.NewDocument();
    // The layer index from the previous document does not carry over to the new one, so the layer
    // is added again before the placeholder.
    fields_ = host_.Layers().AddLayer("SABLON_ALAN", 5);
    Placeholder("$MUHTAR");
    FillTitleBlock(*ws_, "Q26", "105", std::to_string(sketch + 1) + "/3", TitleBlockOptions{1.0, &logged});
  }
  EXPECT_EQ(count(), 1);
}

}  // namespace
}  // namespace kroki::sketch
