#include "host/text_metrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <mutex>
#include <string>
#include <unordered_map>

#include "host/errors.h"
#include "host/object.h"

namespace kroki::host {
namespace {

// Decodes one UTF-8 sequence at text[i]; advances i. Invalid bytes give
// U+FFFD and step over one byte.
char32_t NextCodepoint(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b0 = byte(i);
  int extra = 0;
  char32_t cp = 0;
  if (b0 < 0x80) {
    ++i;
    return b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = b0 & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  if (i + extra >= text.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    const unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  i += extra + 1;
  return cp;
}

// The measuring font, loaded once per process. FreeType faces are not
// thread-safe, so measuring holds a lock; advances are cached per
// codepoint, which makes the lock short.
class Font {
 public:
  static Font& Instance() {
    static Font font;
    return font;
  }

  const FontFacts& Facts() const { return facts_; }

  // Sum of advances in em units.
  double AdvanceEm(std::string_view utf8) {
    std::lock_guard lock(mutex_);
    double sum = 0.0;
    std::size_t i = 0;
    while (i < utf8.size()) sum += Advance(NextCodepoint(utf8, i));
    return sum;
  }

 private:
  Font() {
    if (FT_Init_FreeType(&library_) != 0) throw HostError("cannot start FreeType");
    if (FT_New_Face(library_, DefaultFontPath(), 0, &face_) != 0) {
      FT_Done_FreeType(library_);
      throw HostError(std::string("cannot load the font ") + DefaultFontPath());
    }
    units_ = face_->units_per_EM > 0 ? face_->units_per_EM : 2048;
    facts_.ascent = face_->ascender / units_;
    facts_.descent = -face_->descender / units_;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2)); os2 && os2->sCapHeight > 0) {
      facts_.cap_height = os2->sCapHeight / units_;
    }
  }
  ~Font() {
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }

  double Advance(char32_t cp) {
    if (auto it = cache_.find(cp); it != cache_.end()) return it->second;
    double advance = 0.0;
    if (FT_Load_Char(face_, cp, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
      advance = face_->glyph->metrics.horiAdvance / units_;
    }
    cache_.emplace(cp, advance);
    return advance;
  }

  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  double units_ = 2048.0;
  FontFacts facts_;
  std::mutex mutex_;
  std::unordered_map<char32_t, double> cache_;
};

}  // namespace

const char* DefaultFontPath() { return KROKI_FONT_PATH; }

const FontFacts& DefaultFontFacts() { return Font::Instance().Facts(); }

double TextWidth(std::string_view utf8, double height) {
  Font& font = Font::Instance();
  return font.AdvanceEm(utf8) * height / font.Facts().cap_height;
}

HostPolyline TextOutline(const HostObject& text) {
  const double h = text.TextHeight();
  const double w = TextWidth(text.TextValue(), h);
  const std::string& j = text.Justification();
  // Offsets of the box's baseline-left corner from the anchor, along the
  // baseline (u) and across it (v, up).
  double u = 0.0;
  double v = 0.0;
  char vertical = 'B';
  char horizontal = 'L';
  if (j == "M") {
    vertical = 'M';
    horizontal = 'C';
  } else if (j == "R") {
    horizontal = 'R';
  } else if (j.size() == 2) {
    vertical = j[0];
    horizontal = j[1];
  }
  if (horizontal == 'C') u = -w / 2.0;
  if (horizontal == 'R') u = -w;
  if (vertical == 'M') v = -h / 2.0;
  if (vertical == 'T') v = -h;
  // Baseline direction on screen: angle counter-clockwise from east.
  const double c = std::cos(text.TextAngle());
  const double s = std::sin(text.TextAngle());
  const HostCoord& a = text.Point1();
  const auto at = [&](double du, double dv) {
    // east component (Y) and north component (X) of du along, dv up.
    return HostCoord(a.X() + du * s + dv * c, a.Y() + du * c - dv * s);
  };
  return HostPolyline({at(u, v), at(u + w, v), at(u + w, v + h), at(u, v + h)}, true);
}

}  // namespace kroki::host
