/*
 * Checks the conversions between DXF text records and the drawing's own text attributes: alignment
 * pairs and MTEXT attachment numbers to justification codes, and formatted contents to plain text.
 * The tests pass literal inputs to free functions and share no state, so they can run in any
 * order.
 */
#include "cadhost/dxf_text.h"

#include <gtest/gtest.h>

namespace kroki::cadhost {
namespace {

TEST(DxfText, EveryJustificationCodeSurvivesTextAlignment) {
  for (const char* code : {"L", "M", "R", "TL", "TC", "TR", "ML", "MC", "MR", "BL", "BC", "BR"}) {
    SCOPED_TRACE(code);
    const std::optional<DxfTextAlignment> alignment = TextAlignmentOfJustification(code);
    // Must stop here on an empty result, since the next line dereferences it.
    ASSERT_TRUE(alignment.has_value());
    EXPECT_EQ(JustificationOfTextAlignment(*alignment), code);
  }
  EXPECT_FALSE(TextAlignmentOfJustification("X").has_value());
}

TEST(DxfText, ForeignAlignmentsMapToOurCodes) {
  struct Case {
    DxfTextAlignment alignment;
    const char* code;
    bool at_alignment_point;
  };
  // The pair is horizontal, then vertical alignment: {2, 3} is right and top, hence TR. Horizontal
  // 3 and 5 (aligned and fit) fall back to L, placed at the first point.
  const Case cases[] = {
      {{0, 0}, "L", false}, {{1, 0}, "BC", true}, {{2, 0}, "R", true},  {{3, 0}, "L", false},
      {{4, 0}, "M", true},  {{5, 0}, "L", false}, {{1, 2}, "MC", true}, {{2, 3}, "TR", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(JustificationOfTextAlignment(c.alignment), c.code);
    EXPECT_EQ(UsesAlignmentPoint(c.alignment), c.at_alignment_point);
  }
}

TEST(DxfText, MTextAttachmentPointsMapToTwoLetterCodes) {
  const char* expected[] = {"TL", "TC", "TR", "ML", "MC", "MR", "BL", "BC", "BR"};
  for (int attachment = 1; attachment <= 9; ++attachment) {
    EXPECT_EQ(JustificationOfMTextAttachment(attachment), expected[attachment - 1]);
  }
  // A number outside 1 to 9 falls back to top left.
  EXPECT_EQ(JustificationOfMTextAttachment(0), "TL");
}

TEST(DxfText, MTextFormattingIsStripped) {
  // The stacked fraction \S1^2; becomes 1/2, so with the 1 before it the result reads 11/2.
  const std::pair<const char*, const char*> cases[] = {
      {"plain", "plain"},
      {"{\\fArial|b1|i0;Ada} 12\\PParsel", "Ada 12\nParsel"},
      {"\\A1;\\H2.5x;\\C1;red\\~text", "red text"},
      {"1\\S1^2;", "11/2"},
      {"a\\\\b\\{c\\}", "a\\b{c}"},
      {"\\Lunder\\l \\Oover\\o", "under over"},
  };
  for (const auto& [contents, plain] : cases) {
    SCOPED_TRACE(contents);
    EXPECT_EQ(PlainMText(contents), plain);
  }
}

TEST(DxfText, SpecialCodesBecomeCharacters) {
  // The last three percent signs are themselves a code, for one literal percent sign.
  EXPECT_EQ(DecodeSpecialCodes("45%%d %%p0.01 %%c20 100%%%"), "45\u00B0 \u00B10.01 \u230020 100%");
  EXPECT_EQ(DecodeSpecialCodes("%%uline%%u"), "line");
}

}  // namespace
}  // namespace kroki::cadhost
