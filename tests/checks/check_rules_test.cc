// The rules of the checks that need no drawing.
#include "checks/check_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <regex>
#include <string>

namespace kroki::checks {
namespace {

// Tests the small functions behind the checks: the corner tolerance, the splitting of area and
// point names, rounding, and the time texts of the log. The first three run as parameterised
// suites, where a struct holds the input with the expected result and its name field becomes part
// of the test name. Figures and times are plain tests.
struct CornerCase {
  const char* name;
  double distance;
  bool on_corner;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const CornerCase& c, std::ostream* os) { *os << c.name; }

class CornerTolerance : public ::testing::TestWithParam<CornerCase> {};

// 0.0094 rounds to 0.009, below 0.01, so it is on the corner; 0.00951 rounds to 0.010, which is
// not below it.
TEST_P(CornerTolerance, RoundsToThousandthsHalvesToEvenThenComparesWithACentimetre) {
  EXPECT_EQ(OnCorner(GetParam().distance), GetParam().on_corner) << GetParam().distance;
}

// The names end up in test names, so they must be unique within the suite and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Distances, CornerTolerance,
                         ::testing::Values(CornerCase{"Exact", 0.0, true},
                                           CornerCase{"NineAndFourTenthsMillimetres", 0.0094, true},
                                           CornerCase{"JustOverNineAndAHalfMillimetres", 0.00951, false},
                                           CornerCase{"NineAndSixTenthsMillimetresRoundsToTen", 0.0096, false},
                                           CornerCase{"ACentimetre", 0.01, false},
                                           CornerCase{"FiveMillimetres", 0.005, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct NameCase {
  const char* name;
  const char* area_name;
  const char* block;
  const char* parcel;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class AreaNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(AreaNames, GiveBlockAndParcel) {
  const AreaName split = SplitAreaName(GetParam().area_name);
  EXPECT_EQ(split.block, GetParam().block);
  EXPECT_EQ(split.parcel, GetParam().parcel);
}

// No slash at all gives parcel 0, while a slash with nothing after it gives an empty parcel. What
// follows a second slash or a blank is dropped.
INSTANTIATE_TEST_SUITE_P(Names, AreaNames,
                         ::testing::Values(NameCase{"Parcel", "105/12", "105", "12"},
                                           NameCase{"BlockAlone", "105", "105", "0"},
                                           NameCase{"BuildingName", "105/12/A", "105", "12"},
                                           NameCase{"BlankSeparatesToo", "105/12 A", "105", "12"},
                                           NameCase{"EmptyParcelPart", "105/", "105", ""},
                                           NameCase{"Empty", "", "", "0"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PrefixCase {
  const char* name;
  const char* point_name;
  const char* block;
  std::optional<std::string> prefix;
};

void PrintTo(const PrefixCase& c, std::ostream* os) { *os << c.name; }

class PointBlocks : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(PointBlocks, ComeFromTheNameAsTheBlockIsLong) {
  // Only the length of the block is passed, not its digits, so 106001 tested for block 105 gives
  // 106.
  EXPECT_EQ(BlockPrefix(GetParam().point_name, std::string(GetParam().block).size()), GetParam().prefix);
}

// A leading zero does not count towards the length: 0105045 gives 105, not 010. With a slash the
// part before it is taken whole, so 1050/4 gives 1050 even for a block of three digits.
INSTANTIATE_TEST_SUITE_P(
    Names, PointBlocks,
    ::testing::Values(PrefixCase{"NumberedPoint", "105045", "105", "105"},
                      PrefixCase{"OtherBlock", "106001", "105", "106"},
                      PrefixCase{"LeadingZeroDropped", "0105045", "105", "105"},
                      PrefixCase{"ShortBlock", "105045", "7", "1"}, PrefixCase{"SlashedName", "105/OS3", "105", "105"},
                      PrefixCase{"SlashedNameTakesTheWholeFirstPart", "1050/4", "105", "1050"},
                      PrefixCase{"SDotNameHasNone", "S.12", "105", std::nullopt},
                      PrefixCase{"SDotInsideHasNone", "105S.12", "105", std::nullopt},
                      PrefixCase{"LettersHaveNone", "OS12", "105", std::nullopt},
                      PrefixCase{"EmptyHasNone", "", "105", std::nullopt},
                      PrefixCase{"NumberTooLargeHasNone", "105045123456789012345678", "105", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Figures, AreRoundedAsTheyAreWritten) {
  EXPECT_DOUBLE_EQ(Rounded(0.39999999, 3), 0.4);
  EXPECT_DOUBLE_EQ(Rounded(12.3456, 2), 12.35);
  EXPECT_DOUBLE_EQ(Rounded(7.891, 2), 7.89);
  EXPECT_DOUBLE_EQ(Rounded(0.0004, 3), 0.0);
}

TEST(LogTimes, AreDayMonthYearAndClock) {
  // regex_match needs the whole text to fit, so trailing characters fail too. Only the form is
  // checked, as the values come from the clock.
  EXPECT_TRUE(std::regex_match(DateTimeText(), std::regex(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)"))) << DateTimeText();
  EXPECT_TRUE(std::regex_match(TimeText(), std::regex(R"(\d\d:\d\d:\d\d)"))) << TimeText();
}

}  // namespace
}  // namespace kroki::checks
