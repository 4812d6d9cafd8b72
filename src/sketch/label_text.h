// Texts from the project database (owners, land uses, old parcel numbers,
// neighbours' report names) made fit for a one-line text object of the
// sketch. What could not be shown is logged, and the sketch goes on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kroki::app {
class UiPort;
}

namespace kroki::sketch {

// The most characters (code points) a label taken from the database holds:
// the longest text a drawing exchange file keeps on one text entity.
inline constexpr std::size_t kMaxLabelCharacters = 250;

// A text as a text object can show it, and what had to change.
struct ShowableText {
  std::string text;
  // Control characters or bytes that are not UTF-8 were replaced.
  bool had_unshowable = false;
  // The text was cut to the most characters allowed.
  bool shortened = false;
};

// A one-line text object shows printable characters only: every run of
// control characters (codes 0 to 31, 127 and 128 to 159) becomes one
// blank, every byte that is not part of valid UTF-8 becomes U+FFFD; the
// result is then cut to max_characters code points. A text of blanks only
// becomes empty.
ShowableText MakeShowable(std::string_view raw, std::size_t max_characters = kMaxLabelCharacters);

// MakeShowable, and one log line for each thing that was mended:
// `subject` names the owner of the value ("101/23 parselinin") and `field`
// the value ("maliki"). An empty result is logged as not written; the
// caller writes nothing then.
std::string CheckedLabel(app::UiPort& ui, std::string_view raw, const std::string& subject, const std::string& field,
                         std::size_t max_characters = kMaxLabelCharacters);

}  // namespace kroki::sketch
