/*
 * Turns raw database text into a label for a one-line text object. MakeShowable cleans and cuts
 * the text in one pass and flags what it changed; CheckedLabel turns those flags into log lines.
 */
#include "sketch/label_text.h"

#include <optional>

#include "app/ui_port.h"
#include "host/utf8.h"

namespace kroki::sketch {

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

bool IsBlankOnly(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

}  // namespace

ShowableText MakeShowable(std::string_view raw, std::size_t max_characters) {
  ShowableText result;
  std::size_t characters = 0;
  bool in_control_run = false;
  std::size_t i = 0;
  while (i < raw.size()) {
    std::optional<char32_t> cp = host::NextUtf8(raw, i);
    if (cp && IsControl(*cp)) {
      result.had_unshowable = true;
      // The rest of a control run adds nothing and does not count toward the limit.
      if (in_control_run) continue;
      in_control_run = true;
      cp = U' ';
    } else {
      in_control_run = false;
      if (!cp) {
        result.had_unshowable = true;
        cp = kReplacementCharacter;
      }
    }
    // Tested before appending, so only a character really left out sets the flag: with a limit of
    // 3, "abc" stays whole and "abcd" becomes "abc", shortened.
    if (characters == max_characters) {
      result.shortened = true;
      break;
    }
    host::AppendUtf8(result.text, *cp);
    ++characters;
  }
  // Runs after the cut, so a text whose kept part is all blanks becomes empty even if printable
  // characters followed.
  if (IsBlankOnly(result.text)) result.text.clear();
  return result;
}

std::string CheckedLabel(app::UiPort& ui, std::string_view raw, const std::string& subject, const std::string& field,
                         std::size_t max_characters) {
  const ShowableText showable = MakeShowable(raw, max_characters);
  const std::string what = subject + " " + field;
  if (showable.text.empty()) {
    ui.Log(what + " boş, yazılmadı");
    return showable.text;
  }
  if (showable.had_unshowable) ui.Log(what + " yazılamayan karakterler içeriyor, yazılabilen kısmı yazıldı");
  if (showable.shortened) {
    const std::string count = std::to_string(max_characters);
    ui.Log(what + " " + count + " karakterden uzun, ilk " + count + " karakteri yazıldı");
  }
  return showable.text;
}

}  // namespace kroki::sketch
