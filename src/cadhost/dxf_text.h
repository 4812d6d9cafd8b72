// Text of DXF files: justification codes of TEXT and MTEXT, MTEXT
// formatting and the %% special codes. Private to the DXF reader and writer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kroki::cadhost {

// Horizontal (group 72) and vertical (group 73) alignment of a TEXT entity.
struct DxfTextAlignment {
  int horizontal = 0;  // 0 left, 1 centre, 2 right, 3 aligned, 4 middle, 5 fit
  int vertical = 0;    // 0 baseline, 1 bottom, 2 middle, 3 top
};

// The TEXT alignment of one of our justification codes: "L" left-baseline
// (0, 0), "R" right-baseline (2, 0), "M" middle (4, 0), and for the
// two-letter codes T/M/B = top/middle/bottom (3/2/1), L/C/R = 0/1/2.
// Empty for a code we do not know.
std::optional<DxfTextAlignment> TextAlignmentOfJustification(std::string_view code);

// Our justification code of a TEXT alignment; the inverse of the above.
// Centre-baseline becomes "BC"; aligned and fit texts become "L" (they are
// anchored at their first alignment point).
std::string JustificationOfTextAlignment(DxfTextAlignment alignment);

// True when a TEXT of this alignment is anchored at its alignment point
// (group 11) rather than its insertion point (group 10).
bool UsesAlignmentPoint(DxfTextAlignment alignment);

// Our justification code of an MTEXT attachment point (group 71, 1..9 =
// TL TC TR ML MC MR BL BC BR); "TL" for values out of range.
std::string JustificationOfMTextAttachment(int attachment);

// The plain text of MTEXT contents: paragraph breaks become "\n", formatting
// codes (\A \C \F \H \Q \T \W \L \O \K ..., braces) are dropped, stacked
// fractions become "a/b", escaped \\ \{ \} become the character.
std::string PlainMText(std::string_view contents);

// Replaces the %% control codes of DXF text: %%d degree, %%p plus-minus,
// %%c diameter, %%% percent; %%u and %%o (underline, overline) are dropped.
std::string DecodeSpecialCodes(std::string_view text);

}  // namespace kroki::cadhost
