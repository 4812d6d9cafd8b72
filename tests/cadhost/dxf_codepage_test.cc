/*
 * Checks the conversion between UTF-8 text and the bytes of a DXF code page, and the mapping from
 * code page names to pages. One table drives both directions, so encoding and decoding have to
 * agree on the very same bytes.
 */
#include "cadhost/dxf_codepage.h"

#include <gtest/gtest.h>

namespace kroki::cadhost {
namespace {

struct CodePageCase {
  const char* label;
  DxfCodePage page;
  std::string utf8;
  std::string bytes;
};

// Characters the page lacks are written as \U+ and four hex digits: 😀, U+1F600, needs the
// surrogate pair D83D DE00. The d of Łódź is spelled \x64 because a plain d would be read as part
// of the hex escape before it.
const CodePageCase kCodePageCases[] = {
    {"turkish_in_1254", DxfCodePage::kAnsi1254, "ĞÜŞİÖÇğüşıöç", "\xD0\xDC\xDE\xDD\xD6\xC7\xF0\xFC\xFE\xFD\xF6\xE7"},
    {"turkish_in_1252_escapes_the_rest", DxfCodePage::kAnsi1252, "ĞÜ", "\\U+011E\xDC"},
    {"central_european_1250", DxfCodePage::kAnsi1250, "Łódź", "\xA3\xF3\x64\x9F"},
    {"latin1", DxfCodePage::kLatin1, "çé", "\xE7\xE9"},
    {"utf8_passes_through", DxfCodePage::kUtf8, "ĞÜŞ", "ĞÜŞ"},
    {"outside_the_bmp_as_surrogates", DxfCodePage::kAnsi1254, "a😀", "a\\U+D83D\\U+DE00"},
    {"ascii_unchanged", DxfCodePage::kAnsi1254, "Ada 101/5", "Ada 101/5"},
};

TEST(DxfCodePage, EncodesAndDecodesEveryCase) {
  for (const CodePageCase& c : kCodePageCases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(EncodeDxfString(c.utf8, c.page), c.bytes);
    EXPECT_EQ(DecodeDxfString(c.bytes, c.page), c.utf8);
  }
}

TEST(DxfCodePage, DecodesLowerCaseEscapesInEveryPage) {
  EXPECT_EQ(DecodeDxfString("\\U+011e\\U+0130x", DxfCodePage::kAnsi1252), "Ğİx");
  EXPECT_EQ(DecodeDxfString("\\U+011e", DxfCodePage::kUtf8), "Ğ");
  // A \U+ without four hex digits after it stays ordinary text, as does \Users.
  EXPECT_EQ(DecodeDxfString("C:\\Users\\U+", DxfCodePage::kAnsi1254), "C:\\Users\\U+");
}

TEST(DxfCodePage, NamesMapToTables) {
  // Case is ignored, and an unsupported page such as ANSI_932 falls back to Latin-1.
  const std::pair<const char*, DxfCodePage> names[] = {
      {"ANSI_1254", DxfCodePage::kAnsi1254}, {"ansi_1252", DxfCodePage::kAnsi1252},
      {"ANSI_1250", DxfCodePage::kAnsi1250}, {"DOS857", DxfCodePage::kDos857},
      {"UTF-8", DxfCodePage::kUtf8},         {"cp1254", DxfCodePage::kAnsi1254},
      {"ANSI_932", DxfCodePage::kLatin1},    {"", DxfCodePage::kLatin1},
  };
  for (const auto& [name, page] : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(DxfCodePageFromName(name), page);
  }
  EXPECT_EQ(DxfCodePageName(DxfCodePage::kAnsi1254), "ANSI_1254");
}

}  // namespace
}  // namespace kroki::cadhost
