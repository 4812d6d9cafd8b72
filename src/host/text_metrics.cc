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
#include "host/utf8.h"

namespace kroki::host {
namespace {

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
    while (i < utf8.size()) sum += Advance(NextUtf8(utf8, i).value_or(U'\uFFFD'));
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
