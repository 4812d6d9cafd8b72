/*
 * Checks that named values survive being packed into DXF extended data strings and unpacked again
 * in each code page, and that numbers survive the trip through text.
 */
#include "cadhost/dxf_xdata.h"

#include <gtest/gtest.h>

namespace kroki::cadhost {
namespace {

TEST(DxfXData, ValuesSurviveEncodingInEveryPage) {
  DxfXData data;
  data.Set("NAME", "Ada 101/5 ĞÜŞİÖÇğüşıöç");
  data.Set("PROPS", "<LayerProperties>\n  <LayerColor>3</LayerColor>\r\n</LayerProperties> 100%");
  data.Set("TXT", std::string(600, 'x') + "ş😀" + std::string(300, 'y'));
  data.Set("EMPTY", "");
  for (DxfCodePage page : {DxfCodePage::kAnsi1254, DxfCodePage::kAnsi1252, DxfCodePage::kUtf8}) {
    const std::vector<std::string> strings = data.Encode(page);
    for (const std::string& text : strings) {
      EXPECT_LE(text.size(), DxfXData::kMaxString);
      // DXF is read line by line, so a raw line break inside a string would be taken for the next
      // record.
      EXPECT_EQ(text.find('\n'), std::string::npos);
    }
    const DxfXData back = DxfXData::Decode(strings, page);
    EXPECT_EQ(back.Entries(), data.Entries());
  }
}

TEST(DxfXData, LongValuesSplitWithoutCuttingEscapes) {
  DxfXData data;
  std::string value;
  // Makes 1200 bytes of UTF-8. The emoji is not in code page 1254, so escapes occur all along the
  // value and close to wherever it is split.
  for (int i = 0; i < 200; ++i) value += "ab😀";
  data.Set("TXT", value);
  const std::vector<std::string> strings = data.Encode(DxfCodePage::kAnsi1254);
  ASSERT_GT(strings.size(), 1u);
  // A continuation carries the key with += in place of =; searching backwards from position 0
  // tests the prefix only.
  EXPECT_EQ(strings[1].rfind("TXT+=", 0), 0u);
  EXPECT_EQ(*DxfXData::Decode(strings, DxfCodePage::kAnsi1254).Find("TXT"), value);
}

TEST(DxfXData, NumbersReadBackExactly) {
  for (double v : {0.0, 0.1, 600.25, -4512345.678901, 1e-300, 3.141592653589793}) {
    EXPECT_EQ(ParseDouble(FormatDouble(v)), v);
  }
  // The whole text has to be a number: blanks around it are accepted by ParseInt, trailing letters
  // or a fraction are not.
  EXPECT_FALSE(ParseDouble("12abc").has_value());
  EXPECT_EQ(ParseInt(" 42 "), 42);
  EXPECT_FALSE(ParseInt("4.2").has_value());
}

}  // namespace
}  // namespace kroki::cadhost
