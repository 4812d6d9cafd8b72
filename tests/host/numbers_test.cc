// Numbers and identifiers as text under a Turkish locale: a decimal comma
// in printf and strtod, a dotless i in toupper and tolower.
#include "host/numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace kroki::host {
namespace {

// Sets the whole C locale for the test's duration, as a Qt application
// object does from LANG; back to "C" afterwards.
class TurkishLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::setlocale(LC_ALL, "tr_TR.UTF-8") == nullptr) {
      FAIL() << "the tr_TR.UTF-8 locale is not installed (localedef -i tr_TR -f UTF-8 tr_TR.UTF-8)";
    }
  }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(TurkishLocale, TheLocaleReallyHasADecimalComma) {
  // Guards the cases below: without it the locale would prove nothing.
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", 1.5);
  EXPECT_STREQ(text, "1,50");
}

struct FixedCase {
  const char* what;
  double value;
  int decimals;
  const char* text;
};

const FixedCase kFixedCases[] = {
    {"coordinate with two decimals", 4500503.18, 2, "4500503.18"},
    {"whole metres get zeros", 499960.0, 2, "499960.00"},
    {"three decimals", 499960.761, 3, "499960.761"},
    {"one decimal for seconds", 0.44, 1, "0.4"},
    {"half rounds as printf does", 0.125, 2, "0.12"},
    {"negative half rounds to even", -12.375, 2, "-12.38"},
    {"no decimals", 12.5, 0, "12"},
    {"huge", 1e300, 2, ""},  // checked by length below
};

TEST_F(TurkishLocale, FormatFixedWritesADecimalPoint) {
  for (const FixedCase& c : kFixedCases) {
    SCOPED_TRACE(c.what);
    const std::string text = FormatFixed(c.value, c.decimals);
    if (std::string(c.text).empty()) {
      EXPECT_EQ(text.size(), 301u + 1u + 2u);
      EXPECT_EQ(text.find(','), std::string::npos);
    } else {
      EXPECT_EQ(text, c.text);
    }
  }
}

struct ParseCase {
  const char* what;
  const char* text;
  std::optional<double> value;
};

const ParseCase kParseCases[] = {
    {"decimal point", "4500503.18", 4500503.18},
    {"plus sign", "+2.5", 2.5},
    {"minus sign", "-2.5", -2.5},
    {"exponent", "1e3", 1000.0},
    {"decimal comma is not a number", "4500503,18", std::nullopt},
    {"blank around", " 1.5", std::nullopt},
    {"two signs", "+-1", std::nullopt},
    {"empty", "", std::nullopt},
    {"only a sign", "+", std::nullopt},
    {"trailing text", "1.5 m", std::nullopt},
    {"beyond a double", "1e400", std::nullopt},
};

TEST_F(TurkishLocale, ParseDoubleReadsTheWholeTextWithADecimalPoint) {
  for (const ParseCase& c : kParseCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ParseDouble(c.text), c.value);
  }
}

TEST_F(TurkishLocale, SaturatingAndLeadingParsesKeepTheDecimalPoint) {
  EXPECT_EQ(ParseDoubleSaturating("1.5e400"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ParseDoubleSaturating("-1.5e400"), -std::numeric_limits<double>::infinity());
  // Under the Turkish locale strtod would stop at the point and read 1.
  EXPECT_EQ(ParseDoubleSaturating("1.0e-400"), 0.0);
  EXPECT_EQ(ParseDoubleSaturating("2.25"), 2.25);
  EXPECT_EQ(ParseDoubleSaturating("2,25"), std::nullopt);
  EXPECT_EQ(LeadingDouble("  12.5 m"), 12.5);
  EXPECT_EQ(LeadingDouble("+0.75"), 0.75);
  EXPECT_EQ(LeadingDouble("m 12"), std::nullopt);
}

TEST_F(TurkishLocale, FormattedNumbersReadBackExactly) {
  for (double value : {0.1, 4500503.18, 499960.761, -1e-9, 1e300}) {
    EXPECT_EQ(ParseDouble(FormatShortest(value)), value) << FormatShortest(value);
  }
}

TEST_F(TurkishLocale, AsciiCaseHelpersMapIAndLeaveTurkishLettersAlone) {
  EXPECT_EQ(AsciiUpper("close activeproject"), "CLOSE ACTIVEPROJECT");
  EXPECT_EQ(AsciiLower("YaziBoyu"), "yaziboyu");
  EXPECT_EQ(AsciiLower("KIRMIZI"), "kirmizi");
  // Bytes of UTF-8 letters pass unchanged: "İ" and "ı" are not ASCII.
  EXPECT_EQ(AsciiUpper("\xC4\xB1i"), "\xC4\xB1I");
  EXPECT_EQ(AsciiLower("\xC4\xB0I"), "\xC4\xB0i");
  EXPECT_TRUE(AsciiEqualsIgnoreCase("Parsel_No", "PARSEL_NO"));
  EXPECT_FALSE(AsciiEqualsIgnoreCase("PARSEL", "PARSELL"));
}

}  // namespace
}  // namespace kroki::host
