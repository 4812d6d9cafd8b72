// The texts a title block is filled with: database texts made fit for a
// text object, dates in the form the sketch shows them, and the pafta
// wrapped into lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kroki::sketch {

// What had to be mended in a text before it could be written.
struct TextMends {
  bool empty = false;         // nothing (or only blanks) to show
  bool control = false;       // control characters: line breaks and tabs became blanks, the others left out
  bool invalid_utf8 = false;  // bytes that are no UTF-8: each shows as U+FFFD
  bool cut = false;           // longer than allowed: cut, ending in "…"
  bool not_a_date = false;    // a date field holding something else: written as it stands

  bool Any() const { return empty || control || invalid_utf8 || cut || not_a_date; }
  friend bool operator==(const TextMends&, const TextMends&) = default;
};

// A text as it can be shown, and what was mended on the way.
struct ShownText {
  std::string text;
  TextMends mends;
};

// The most characters (code points) a single-line value of the title
// block keeps.
inline constexpr std::size_t kMaxValueCharacters = 50;

// `raw` made fit for a text object: valid UTF-8 without control
// characters, blanks at both ends dropped, at most max_characters code
// points (a longer text keeps max_characters − 1 and "…").
ShownText ShowText(std::string_view raw, std::size_t max_characters = kMaxValueCharacters);

// A date as the title block writes it, "dd.mm.yyyy" (the short date of
// the log lines). Takes the stored forms "yyyy-mm-dd" (a time after it is
// dropped) and "d.m.yyyy" (also with "/"): "2020-02-01" and "1.02.2020"
// both give "01.02.2020". Anything else is written as ShowText gives it,
// marked not_a_date; an empty text stays empty, marked empty.
ShownText DateText(std::string_view raw);

// The pafta of a sheet as the title block shows it: the names of the map
// sheets it lies on, joined with ", ", each without blanks around it. A
// map sheet drawn without a name leaves no empty entry: ", " alone (two
// sheets without names) gives an empty text, "Q26-A, " gives "Q26-A".
// Only a comma followed by a blank or ending the text separates names.
std::string MapSheetList(std::string_view pafta);

// `text` in lines of at most `width` characters, broken after the last
// blank, tab or hyphen that keeps the line within width (blanks at the
// break are dropped, a hyphen stays at the line's end); a word longer
// than width is cut at width. An empty text gives no lines.
std::vector<std::string> WrapLines(const std::string& text, std::size_t width);

// One line of the log naming what was mended in `what` and what was
// written instead; empty when nothing was mended.
std::string MendLogLine(const std::string& what, const ShownText& shown);

}  // namespace kroki::sketch
