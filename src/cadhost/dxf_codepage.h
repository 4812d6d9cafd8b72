// Code pages of DXF text. Files before R2007 store text as bytes of the
// drawing's code page ($DWGCODEPAGE, e.g. ANSI_1254 for Turkish); R2007 and
// later store UTF-8. Characters outside the code page travel as \U+XXXX.
// Private to the DXF reader and writer.
#pragma once

#include <string>
#include <string_view>

namespace kroki::cadhost {

// A single-byte code page, or UTF-8 for R2007+ files. Bytes below 0x80 are
// ASCII in all of them.
enum class DxfCodePage {
  kUtf8,
  kLatin1,
  kAnsi874,
  kAnsi1250,
  kAnsi1251,
  kAnsi1252,
  kAnsi1253,
  kAnsi1254,
  kAnsi1255,
  kAnsi1256,
  kAnsi1257,
  kAnsi1258,
  kDos437,
  kDos850,
  kDos852,
  kDos857,
  kDos866,
};

// The code page a $DWGCODEPAGE value names ("ANSI_1254", "ansi_1252",
// "DOS857", ...); Latin-1 for names we have no table for.
DxfCodePage DxfCodePageFromName(std::string_view name);

// The $DWGCODEPAGE value for a code page ("ANSI_1254"; "UTF-8" for kUtf8).
std::string DxfCodePageName(DxfCodePage page);

// Bytes of a DXF string in the given code page to UTF-8, with \U+XXXX
// escapes decoded (surrogate pairs joined). In a kUtf8 string every byte
// that does not begin a valid sequence becomes U+FFFD.
std::string DecodeDxfString(std::string_view bytes, DxfCodePage page);

// UTF-8 to bytes of the code page; characters the code page lacks are
// written as \U+XXXX (outside the BMP as a surrogate pair of escapes).
// Invalid UTF-8 bytes are taken as Latin-1 characters.
std::string EncodeDxfString(std::string_view utf8, DxfCodePage page);

}  // namespace kroki::cadhost
