/*
 * Checks the text helpers behind sheet names and keys: cutting out the block, strict reading of
 * numbers, the sheet colour and cutting by characters. They are tried on inputs with their
 * expected results and need no workspace or fixture.
 */
#include "sheets/sheet_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "sheets/sheet_error.h"

namespace kroki::sheets {
namespace {

// A name is cut at its first slash, a key at its underscore. Text without the separator comes back
// whole, so each function leaves the other's form as it is.
TEST(SheetNames, BlockPartsStopAtTheirSeparator) {
  struct Case {
    std::string text;
    std::string of_name;
    std::string of_key;
  };
  const Case cases[] = {
      {"101/7", "101", "101/7"},
      {"101_2", "101_2", "101"},
      {"12", "12", "12"},
      {"105/12/3", "105", "105/12/3"},
      {"", "", ""},
      {"/5", "", "/5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BlockOfName(c.text), c.of_name) << c.text;
    EXPECT_EQ(BlockOfKey(c.text), c.of_key) << c.text;
  }
  EXPECT_EQ(SheetKey("101", 3), "101_3");
}

// Blanks, fractions and a second sign are refused, and a value too large for long long gives
// nullopt instead of a clipped number.
TEST(SheetNames, WholeNumbersAreDigitsWithAnOptionalSign) {
  struct Case {
    std::string text;
    std::optional<long long> value;
  };
  const Case cases[] = {
      {"12", 12},
      {"007", 7},
      {"-4", -4},
      {"+4", 4},
      {"", std::nullopt},
      {"12A", std::nullopt},
      {" 12", std::nullopt},
      {"1.5", std::nullopt},
      {"+-4", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(WholeNumber(c.text), c.value) << '"' << c.text << '"';
}

// 450 leaves 50 and 200 leaves 0; a block that is no whole number throws.
TEST(SheetNames, SheetColourIsTheBlockModulo200) {
  EXPECT_EQ(SheetColour("101"), 101);
  EXPECT_EQ(SheetColour("450"), 50);
  EXPECT_EQ(SheetColour("200"), 0);
  EXPECT_THROW(SheetColour("12A"), SheetError);
}

// The count is in characters, not bytes: the first two of "ŞİŞ" take four bytes, the euro sign
// alone three.
TEST(SheetNames, FirstCharactersNeverCutASequence) {
  struct Case {
    std::string text;
    std::size_t count;
    std::string expected;
  };
  const Case cases[] = {
      {"abc", 2, "ab"}, {"abc", 5, "abc"}, {"ŞİŞ", 2, "Şİ"},    {"aŞb", 2, "aŞ"},     {"a€b", 2, "a€"},
      {"x😀y", 2, "x😀"}, {"", 3, ""},       {"\xC5", 1, "\xC5"}, {"\xC5x", 1, "\xC5"},  // a lead byte without its
                                                                                       // continuation counts alone
  };
  for (const Case& c : cases) EXPECT_EQ(FirstCharacters(c.text, c.count), c.expected) << c.text;
}

}  // namespace
}  // namespace kroki::sheets
