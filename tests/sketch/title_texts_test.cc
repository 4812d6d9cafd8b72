/*
 * Checks the text functions behind the title block on plain strings, without a drawing or a
 * database. DateText and ShowText return the text to write together with marks for what was wrong
 * with the input, and MendLogLine turns those marks into a log line. WrapLines splits a text into
 * lines of limited width.
 */
#include "sketch/title_texts.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kroki::sketch {
namespace {

struct DateCase {
  const char* label;
  const char* stored;
  const char* shown;
  // Set when the stored text is no valid date; the text is then shown unchanged.
  bool not_a_date;
};

void PrintTo(const DateCase& c, std::ostream* out) { *out << c.label; }

class DateTextTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateTextTest, WritesTheDateAsDayMonthYearWithTwoDigitDays) {
  const DateCase& c = GetParam();
  const ShownText shown = DateText(c.stored);
  EXPECT_EQ(shown.text, c.shown);
  EXPECT_EQ(shown.mends.not_a_date, c.not_a_date);
}

// Dates with dots or slashes are read day first, so 5/3/2024 is the fifth of March, and a time
// after an ISO date is dropped. The day is checked against the calendar: 29 February 2024 passes,
// but 31.02.2020 is marked and left as it stands.
INSTANTIATE_TEST_SUITE_P(
    Dates, DateTextTest,
    ::testing::Values(DateCase{"one_digit_day_gets_a_leading_zero", "1.02.2020", "01.02.2020", false},
                      DateCase{"two_digit_day_stays", "10.02.2020", "10.02.2020", false},
                      DateCase{"iso_date_of_the_database", "2020-02-01", "01.02.2020", false},
                      DateCase{"iso_date_with_a_time", "2020-02-01 00:00:00", "01.02.2020", false},
                      DateCase{"one_digit_month_with_slashes", "5/3/2024", "05.03.2024", false},
                      DateCase{"leap_day", "2024-02-29", "29.02.2024", false},
                      DateCase{"no_such_day_is_written_as_it_stands", "31.02.2020", "31.02.2020", true},
                      DateCase{"free_text_is_written_as_it_stands", "Ocak 2020", "Ocak 2020", true}),
    [](const auto& info) { return std::string(info.param.label); });

// An empty date has a mark of its own, so a missing value is not reported as a wrong one.
TEST(DateText, AnEmptyDateStaysEmptyAndIsMarkedSo) {
  const ShownText shown = DateText("");
  EXPECT_EQ(shown.text, "");
  EXPECT_TRUE(shown.mends.empty);
  EXPECT_FALSE(shown.mends.not_a_date);
}

struct ShowCase {
  const char* label;
  std::string raw;
  std::string shown;
  // A case names only the marks it expects; the comparison covers the others too, so an extra mark
  // also fails.
  TextMends mends;
};

void PrintTo(const ShowCase& c, std::ostream* out) { *out << c.label; }

class ShowTextTest : public ::testing::TestWithParam<ShowCase> {};

TEST_P(ShowTextTest, WritesWhatCanBeShownAndSaysWhatWasMended) {
  const ShowCase& c = GetParam();
  // The limit of ten characters keeps the cases for cutting short.
  const ShownText shown = ShowText(c.raw, 10);
  EXPECT_EQ(shown.text, c.shown);
  EXPECT_EQ(shown.mends, c.mends);
  // The marks and the log line have to agree: an unmended text gives an empty line, and any mend
  // gives a line to log.
  EXPECT_EQ(shown.mends.Any(), !MendLogLine("Antet", shown).empty());
}

// Length is counted in characters: ten Ğ take 20 bytes and still fit, while eleven become nine and
// an ellipsis, again ten. Trimming blanks at the ends sets no mark. \xC5 opens a two-byte sequence
// that never ends, so it shows as one replacement character. Literals are split after a hex escape
// where the next letter would be read as a hex digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, ShowTextTest,
    ::testing::Values(ShowCase{"plain_turkish_text_stays", "Şükrü Işık", "Şükrü Işık", {}},
                      ShowCase{"blanks_at_the_ends_go_unmarked", "  Ali ", "Ali", {}},
                      ShowCase{"empty", "", "", {.empty = true}},
                      ShowCase{"only_blanks_is_empty", "   ", "", {.empty = true}},
                      ShowCase{"tab_and_line_break_become_one_blank", "Ali\r\nVeli", "Ali Veli", {.control = true}},
                      ShowCase{"other_controls_are_left_out",
                               "A\x01"
                               "B\x7F"
                               "C",
                               "ABC",
                               {.control = true}},
                      ShowCase{"a_byte_that_is_no_utf8_shows_as_replacement",
                               "Ay\xFE"
                               "e",
                               "Ay\xEF\xBF\xBD"
                               "e",
                               {.invalid_utf8 = true}},
                      ShowCase{
                          "a_cut_sequence_shows_as_replacement", "Ay\xC5", "Ay\xEF\xBF\xBD", {.invalid_utf8 = true}},
                      ShowCase{"ten_characters_fit", "ĞĞĞĞĞĞĞĞĞĞ", "ĞĞĞĞĞĞĞĞĞĞ", {}},
                      ShowCase{"eleven_are_cut_to_nine_and_an_ellipsis", "ĞĞĞĞĞĞĞĞĞĞĞ", "ĞĞĞĞĞĞĞĞĞ…", {.cut = true}}),
    [](const auto& info) { return std::string(info.param.label); });

// The line for a mended text ends with what was written. For an empty text there is nothing to
// quote, so it stops after the problem.
TEST(MendLogLine, NamesTheFieldTheProblemAndWhatWasWritten) {
  const ShownText shown = ShowText("Ali\tVeli");
  EXPECT_EQ(MendLogLine("Antet $MUHTAR (MUHTAR)", shown),
            "Antet $MUHTAR (MUHTAR): gösterilemeyen denetim karakterleri çıkarıldı; yazılan: \"Ali Veli\"");
  EXPECT_EQ(MendLogLine("Antet $IL (IL)", ShowText("")), "Antet $IL (IL): boş");
}

struct WrapCase {
  const char* label;
  std::string text;
  std::vector<std::string> lines;
};

void PrintTo(const WrapCase& c, std::ostream* out) { *out << c.label; }

class WrapLinesTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapLinesTest, BreaksAtBlanksTabsAndHyphensWithinTheWidth) {
  EXPECT_EQ(WrapLines(GetParam().text, 33), GetParam().lines);
}

// A blank or tab at a break is dropped, but a hyphen stays: the first line ending in "Q26-A-" has
// 32 characters, and adding "07-" would make 35. With the tab, 32 characters, the tab and "Z"
// would make 34, so "Z" moves down. A word with no place to break is cut at the width, 40 into 33
// and 7.
INSTANTIATE_TEST_SUITE_P(
    Paftas, WrapLinesTest,
    ::testing::Values(
        WrapCase{"short_text_is_one_line", "Q26-A-06-A-3", {"Q26-A-06-A-3"}},
        WrapCase{"eighty_characters_with_blanks_make_three_lines",
                 "Ankara Q26 A 06 A 3 pafta ile Q26 A 06 B 4 pafta ve Q26 A 07 C 1 paftalari arasi",
                 {"Ankara Q26 A 06 A 3 pafta ile Q26", "A 06 B 4 pafta ve Q26 A 07 C 1", "paftalari arasi"}},
        WrapCase{"a_hyphen_stays_at_the_end_of_its_line",
                 "Q26-A-06-A-3/Q26-A-06-B-4/Q26-A-07-C-1",
                 {"Q26-A-06-A-3/Q26-A-06-B-4/Q26-A-", "07-C-1"}},
        WrapCase{"a_tab_breaks_like_a_blank",
                 "abcdefghijklmnopqrstuvwxyz012345\tZ",
                 {"abcdefghijklmnopqrstuvwxyz012345", "Z"}},
        WrapCase{"a_word_longer_than_a_line_is_cut", std::string(40, 'x'), {std::string(33, 'x'), std::string(7, 'x')}},
        WrapCase{
            "turkish_letters_count_as_one_character_each", std::string(34, 'a') + "ğ", {std::string(33, 'a'), "ağ"}},
        WrapCase{"empty_gives_no_line", "", {}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace kroki::sketch
