#include "host/split.h"

#include <cstddef>

namespace kroki::host {
namespace {

constexpr char kQuote = '"';

// Codes 1 to 32: blanks and control characters. Bytes of multi-byte UTF-8
// characters are above 127 and never count as blanks.
bool IsBlank(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code >= 1 && code <= 32;
}

void SkipBlanks(std::string_view text, std::size_t& at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
}

// The quoted item starting at text[at] (a quote); leaves at after the
// closing quote.
std::string TakeQuoted(std::string_view text, std::size_t& at) {
  std::string item;
  ++at;  // the opening quote
  while (at < text.size()) {
    if (text[at] == kQuote) {
      if (at + 1 < text.size() && text[at + 1] == kQuote) {
        item += kQuote;
        at += 2;
        continue;
      }
      ++at;  // the closing quote
      return item;
    }
    item += text[at++];
  }
  return item;
}

}  // namespace

void Split(char delimiter, std::string_view text, std::vector<std::string>& list) {
  list.clear();
  std::size_t at = 0;
  SkipBlanks(text, at);
  while (at < text.size()) {
    if (text[at] == kQuote) {
      list.push_back(TakeQuoted(text, at));
    } else {
      const std::size_t start = at;
      while (at < text.size() && text[at] != delimiter && !IsBlank(text[at])) ++at;
      list.emplace_back(text.substr(start, at - start));
    }
    SkipBlanks(text, at);
    if (at < text.size() && text[at] == delimiter) {
      if (at + 1 == text.size()) list.emplace_back();
      ++at;
      SkipBlanks(text, at);
    }
  }
}

}  // namespace kroki::host
