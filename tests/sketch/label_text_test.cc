/*
 * Tests how raw text is made fit for a label. MakeShowable returns the mended text with two
 * separate flags, for characters it had to replace and for a cut at the limit. CheckedLabel
 * returns the text alone and reports in the log what was changed or found empty.
 */
#include "sketch/label_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/ui_port.h"

namespace kroki::sketch {
namespace {

struct ShowableCase {
  const char* label;
  std::string raw;
  // Counted in characters: five "Ç" are 10 bytes in UTF-8, and a limit of 3 keeps 6 of them.
  std::size_t max_characters;
  std::string expected;
  bool had_unshowable;
  bool shortened;
};

void PrintTo(const ShowableCase& c, std::ostream* out) { *out << c.label; }

class MakeShowableTest : public ::testing::TestWithParam<ShowableCase> {};

TEST_P(MakeShowableTest, KeepsWhatATextObjectShowsAndSaysWhatChanged) {
  const ShowableCase& c = GetParam();
  const ShowableText showable = MakeShowable(c.raw, c.max_characters);
  EXPECT_EQ(showable.text, c.expected);
  EXPECT_EQ(showable.had_unshowable, c.had_unshowable);
  EXPECT_EQ(showable.shortened, c.shortened);
}

// A run of control characters gives one blank, and blanks left at the ends are dropped, so
// "\n\t\r" ends up empty. Bytes that are not valid UTF-8 become U+FFFD, written EF BF BD. Two
// literals are split before "C" and "B" because these are hex digits and would be read as part of
// the escape.
INSTANTIATE_TEST_SUITE_P(
    Texts, MakeShowableTest,
    ::testing::Values(
        ShowableCase{"plain_turkish_text_unchanged", "Çağlar Öztürk", 250, "Çağlar Öztürk", false, false},
        ShowableCase{"empty_stays_empty", "", 250, "", false, false},
        ShowableCase{"line_breaks_become_one_blank", "AHMET\r\nYILMAZ", 250, "AHMET YILMAZ", true, false},
        ShowableCase{"tab_and_delete_become_blanks",
                     "A\tB\x7F"
                     "C",
                     250, "A B C", true, false},
        ShowableCase{"c1_control_becomes_blank",
                     "A\xC2\x85"
                     "B",
                     250, "A B", true, false},
        ShowableCase{"invalid_byte_becomes_replacement_character", "AH\xFFMET", 250, "AH\xEF\xBF\xBDMET", true, false},
        ShowableCase{"cut_sequence_becomes_replacement_character", "TARLA\xC4", 250, "TARLA\xEF\xBF\xBD", true, false},
        ShowableCase{"control_characters_only_become_empty", "\n\t\r", 250, "", true, false},
        ShowableCase{"blanks_only_become_empty", "   ", 250, "", false, false},
        ShowableCase{"cut_by_characters_not_bytes", "ÇÇÇÇÇ", 3, "ÇÇÇ", false, true},
        ShowableCase{"exactly_the_limit_is_not_cut", "ABC", 3, "ABC", false, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CheckedLabel, LogsEveryMendAndTheEmptyValue) {
  app::RecordingUiPort ui;
  EXPECT_EQ(CheckedLabel(ui, "TAR\nLA", "105/23 parselinin", "niteliği"), "TAR LA");
  EXPECT_EQ(CheckedLabel(ui, "", "105/23 parselinin", "maliki"), "");
  EXPECT_EQ(CheckedLabel(ui, std::string(60, 'A'), "105/23 parselinin", "maliki", 50), std::string(50, 'A'));
  // A value that needs no mending must leave no line in the log.
  EXPECT_EQ(CheckedLabel(ui, "TARLA", "105/23 parselinin", "niteliği"), "TARLA");
  // "Kontrol" stands once, ahead of the first message, and is not repeated for the later ones.
  const std::vector<std::string> expected = {
      "Kontrol",
      "105/23 parselinin niteliği yazılamayan karakterler içeriyor, yazılabilen kısmı yazıldı",
      "105/23 parselinin maliki boş, yazılmadı",
      "105/23 parselinin maliki 50 karakterden uzun, ilk 50 karakteri yazıldı",
  };
  EXPECT_EQ(ui.LogLines(), expected);
}

}  // namespace
}  // namespace kroki::sketch
