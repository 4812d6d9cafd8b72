// Split: takes names such as "105/12/A" (block/parcel/building) apart.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kroki::host {

// Fills list with the items of text separated by delimiter; list is cleared
// first. Blanks and control characters (codes 1 to 32) separate items just
// as the delimiter does, so "12/5/A BLOK" split at '/' gives 12, 5, A and
// BLOK. An item that starts with a double quote runs to the matching
// closing quote (two quotes inside stand for one), is taken without its
// quotes and keeps its blanks and delimiters; an unclosed quote runs to the
// end of the text. A delimiter that is the very last character of the text
// adds one empty item ("a/b/" gives a, b and ""). An empty or all-blank
// text gives no item.
void Split(char delimiter, std::string_view text, std::vector<std::string>& list);

}  // namespace kroki::host
