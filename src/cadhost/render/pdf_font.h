// The drawing font as PDFs embed it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kroki::cadhost::render {

// A copy of a TrueType font without its control value program ('prep')
// and with prefix put before its family, full and PostScript names (the
// PostScript name without spaces), or nothing when the data is no
// TrueType font this can read.
//
// Why: a PDF embeds the outlines of the glyphs it shows, which Qt asks
// FreeType for at the font's own size after setting that size again for
// every glyph, and FreeType runs the control value program anew after
// each such setting: for DejaVu Sans 30 µs a glyph, half the time of
// writing a sketch's PDF. Without it the outlines differ by at most one
// font unit (1/2048 of the height) from those drawn with it. The name
// keeps the copy apart from the installed font, which the other formats
// (an SVG names its font) go on using.
std::optional<std::string> FontWithoutControlValueProgram(std::string_view font, std::string_view prefix);

}  // namespace kroki::cadhost::render
