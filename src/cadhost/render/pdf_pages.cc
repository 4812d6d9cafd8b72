#include "cadhost/render/pdf_pages.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <deque>
#include <exception>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include "host/errors.h"
#include "host/utf8.h"

namespace kroki::cadhost::render {
namespace {

// The object numbers of this PDF's own objects.
constexpr int kInfo = 1;
constexpr int kCatalog = 2;
constexpr int kPageTree = 3;
constexpr int kFirstCopied = 4;

bool IsWhite(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }

bool IsDelimiter(char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
         c == '%';
}

enum class Kind { kNumber, kName, kKeyword, kString, kOpen, kClose };

// A token of PDF syntax: where it stands in the text and what it is.
// Strings (literal and hex) and comments are tokens that are never looked
// into; "<<", "[", ">>" and "]" open and close.
struct Token {
  std::size_t begin = 0;
  std::size_t end = 0;
  Kind kind = Kind::kKeyword;
};

class Malformed : public std::exception {};

// The tokens of text from pos on, up to (not including) the keyword
// "stream" or "endobj", or to the end; stop tells where that was.
std::vector<Token> Tokenize(std::string_view text, std::size_t pos, std::size_t* stop) {
  std::vector<Token> tokens;
  while (pos < text.size()) {
    const char c = text[pos];
    if (IsWhite(c)) {
      ++pos;
    } else if (c == '%') {
      while (pos < text.size() && text[pos] != '\n' && text[pos] != '\r') ++pos;
    } else if (c == '(') {
      // Literal string: balanced parentheses, backslash escapes.
      const std::size_t begin = pos++;
      int depth = 1;
      while (pos < text.size() && depth > 0) {
        if (text[pos] == '\\') {
          pos += 2;
          continue;
        }
        if (text[pos] == '(') ++depth;
        if (text[pos] == ')') --depth;
        ++pos;
      }
      if (depth > 0 || pos > text.size()) throw Malformed();
      tokens.push_back({begin, pos, Kind::kString});
    } else if (c == '<' && pos + 1 < text.size() && text[pos + 1] == '<') {
      tokens.push_back({pos, pos + 2, Kind::kOpen});
      pos += 2;
    } else if (c == '>' && pos + 1 < text.size() && text[pos + 1] == '>') {
      tokens.push_back({pos, pos + 2, Kind::kClose});
      pos += 2;
    } else if (c == '<') {
      const std::size_t end = text.find('>', pos);
      if (end == std::string_view::npos) throw Malformed();
      tokens.push_back({pos, end + 1, Kind::kString});
      pos = end + 1;
    } else if (c == '[') {
      tokens.push_back({pos, pos + 1, Kind::kOpen});
      ++pos;
    } else if (c == ']') {
      tokens.push_back({pos, pos + 1, Kind::kClose});
      ++pos;
    } else if (c == '{' || c == '}' || c == ')' || c == '>') {
      throw Malformed();
    } else {
      // A name, a number or a keyword: up to the next white space or
      // delimiter (a name's own slash aside).
      const std::size_t begin = pos++;
      while (pos < text.size() && !IsWhite(text[pos]) && !IsDelimiter(text[pos])) ++pos;
      const std::string_view word = text.substr(begin, pos - begin);
      Kind kind = Kind::kKeyword;
      if (c == '/') {
        kind = Kind::kName;
      } else if (c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9')) {
        kind = Kind::kNumber;
      }
      if (kind == Kind::kKeyword && (word == "stream" || word == "endobj")) {
        *stop = begin;
        return tokens;
      }
      tokens.push_back({begin, pos, kind});
    }
  }
  *stop = text.size();
  return tokens;
}

std::string_view TextOf(std::string_view text, const Token& token) {
  return text.substr(token.begin, token.end - token.begin);
}

// A whole number without sign (object and generation numbers).
std::optional<std::int64_t> WholeNumber(std::string_view word) {
  if (word.empty() || word.size() > 12) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size() || word[0] < '0' || word[0] > '9') return std::nullopt;
  return value;
}

// True when tokens i, i+1, i+2 of text are a reference "N G R".
bool IsReference(std::string_view text, const std::vector<Token>& tokens, std::size_t i) {
  return i + 2 < tokens.size() && tokens[i].kind == Kind::kNumber && tokens[i + 1].kind == Kind::kNumber &&
         tokens[i + 2].kind == Kind::kKeyword && TextOf(text, tokens[i + 2]) == "R" &&
         WholeNumber(TextOf(text, tokens[i])) && WholeNumber(TextOf(text, tokens[i + 1]));
}

// The tokens of the value of key in the dictionary that tokens hold
// (the first token "<<"), at its top level; empty when it has none.
std::vector<Token> ValueOf(std::string_view text, const std::vector<Token>& tokens, std::string_view key) {
  if (tokens.empty() || tokens[0].kind != Kind::kOpen || TextOf(text, tokens[0]) != "<<") throw Malformed();
  int depth = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind == Kind::kOpen) {
      ++depth;
    } else if (tokens[i].kind == Kind::kClose) {
      if (--depth == 0) break;
    } else if (depth == 1 && tokens[i].kind == Kind::kName && TextOf(text, tokens[i]) == key) {
      // The value: a reference, a whole array or dictionary, or one token.
      std::size_t end = i + 2;
      if (IsReference(text, tokens, i + 1)) {
        end = i + 4;
      } else if (i + 1 < tokens.size() && tokens[i + 1].kind == Kind::kOpen) {
        int inner = 0;
        for (end = i + 1; end < tokens.size(); ++end) {
          if (tokens[end].kind == Kind::kOpen) ++inner;
          if (tokens[end].kind == Kind::kClose && --inner == 0) break;
        }
        if (end == tokens.size()) throw Malformed();
        ++end;
      }
      if (end > tokens.size()) throw Malformed();
      return {tokens.begin() + static_cast<std::ptrdiff_t>(i + 1), tokens.begin() + static_cast<std::ptrdiff_t>(end)};
    }
  }
  return {};
}

// The object numbers that the tokens refer to, in order.
std::vector<int> References(std::string_view text, const std::vector<Token>& tokens) {
  std::vector<int> numbers;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (IsReference(text, tokens, i)) {
      const std::int64_t number = *WholeNumber(TextOf(text, tokens[i]));
      if (number <= 0 || number > 100'000'000) throw Malformed();
      numbers.push_back(static_cast<int>(number));
      i += 2;
    }
  }
  return numbers;
}

// One PDF as read: where each object stands, and its trailer.
struct Source {
  std::string_view text;
  std::map<int, std::size_t> offsets;  // in-use objects
  std::vector<std::size_t> starts;     // their offsets in order
  std::size_t xref = 0;
  std::vector<Token> trailer;
};

Source ReadSource(std::string_view text) {
  Source source;
  source.text = text;
  const std::size_t startxref = text.rfind("startxref");
  if (startxref == std::string_view::npos) throw Malformed();
  std::size_t stop = 0;
  const std::vector<Token> tail = Tokenize(text, startxref + 9, &stop);
  if (tail.empty()) throw Malformed();
  const std::optional<std::int64_t> xref = WholeNumber(TextOf(text, tail[0]));
  if (!xref || *xref <= 0 || static_cast<std::size_t>(*xref) >= text.size()) throw Malformed();
  source.xref = static_cast<std::size_t>(*xref);
  if (text.substr(source.xref, 4) != "xref") throw Malformed();
  // Subsections "first count" of entries "offset generation n|f", up to
  // the trailer.
  std::size_t pos = source.xref + 4;
  auto word = [&]() -> std::string_view {
    while (pos < text.size() && IsWhite(text[pos])) ++pos;
    const std::size_t begin = pos;
    while (pos < text.size() && !IsWhite(text[pos])) ++pos;
    return text.substr(begin, pos - begin);
  };
  while (true) {
    const std::string_view first_word = word();
    if (first_word == "trailer") break;
    const std::optional<std::int64_t> first = WholeNumber(first_word);
    const std::optional<std::int64_t> count = WholeNumber(word());
    if (!first || !count || *first + *count > 100'000'000) throw Malformed();
    for (std::int64_t i = 0; i < *count; ++i) {
      const std::optional<std::int64_t> offset = WholeNumber(word());
      const std::optional<std::int64_t> generation = WholeNumber(word());
      const std::string_view use = word();
      if (!offset || !generation || (use != "n" && use != "f")) throw Malformed();
      if (use == "n") {
        if (*offset <= 0 || static_cast<std::size_t>(*offset) >= source.xref) throw Malformed();
        source.offsets[static_cast<int>(*first + i)] = static_cast<std::size_t>(*offset);
      }
    }
  }
  for (const auto& [number, offset] : source.offsets) source.starts.push_back(offset);
  std::sort(source.starts.begin(), source.starts.end());
  source.trailer = Tokenize(text, pos, &stop);
  // An updated file keeps older sections that this does not read.
  if (!ValueOf(text, source.trailer, "/Prev").empty()) throw Malformed();
  return source;
}

// One object of a source: the tokens before its stream (or its end), and
// the stream with its keywords, as it stands.
struct Object {
  std::vector<Token> tokens;
  std::string_view stream;
};

Object ReadObject(const Source& source, int number) {
  const auto it = source.offsets.find(number);
  if (it == source.offsets.end()) throw Malformed();
  // The object ends where the next one in the file begins (or the table).
  const auto after = std::upper_bound(source.starts.begin(), source.starts.end(), it->second);
  const std::size_t end = after == source.starts.end() ? source.xref : *after;
  const std::string_view text = source.text.substr(0, end);
  std::size_t stop = 0;
  std::vector<Token> head = Tokenize(text, it->second, &stop);
  // "number generation obj" first.
  if (head.size() < 3 || WholeNumber(TextOf(text, head[0])) != number || TextOf(text, head[2]) != "obj") {
    throw Malformed();
  }
  Object object;
  object.tokens.assign(head.begin() + 3, head.end());
  if (object.tokens.empty()) throw Malformed();
  if (text.substr(stop, 6) == "stream") {
    const std::size_t endobj = text.rfind("endobj");
    if (endobj == std::string_view::npos || endobj < stop ||
        text.substr(stop, endobj - stop).rfind("endstream") == std::string_view::npos) {
      throw Malformed();
    }
    object.stream = text.substr(stop, endobj - stop);
  } else if (text.substr(stop, 6) != "endobj") {
    throw Malformed();
  }
  return object;
}

// The object's text up to its stream with every reference renumbered.
std::string Renumbered(std::string_view text, const std::vector<Token>& tokens,
                       const std::unordered_map<int, int>& numbers) {
  if (tokens.empty()) return {};
  std::string out;
  std::size_t copied = tokens.front().begin;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (!IsReference(text, tokens, i)) continue;
    const auto it = numbers.find(static_cast<int>(*WholeNumber(TextOf(text, tokens[i]))));
    if (it == numbers.end()) throw Malformed();
    out.append(text.substr(copied, tokens[i].begin - copied));
    out += std::to_string(it->second) + " 0 R";
    copied = tokens[i + 2].end;
    i += 2;
  }
  out.append(text.substr(copied, tokens.back().end - copied));
  return out;
}

// A text string in the PDF's own notation: UTF-16BE in hex, with its mark
// (a byte that is no UTF-8 shows as the replacement character).
std::string PdfText(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "<FEFF";
  const auto unit = [&](char32_t value) {
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xf];
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t code = host::NextUtf8(utf8, i).value_or(U'\uFFFD');
    if (code >= 0x10000) {
      unit(0xd800 + ((code - 0x10000) >> 10));
      unit(0xdc00 + ((code - 0x10000) & 0x3ff));
    } else {
      unit(code);
    }
  }
  return out + ">";
}

}  // namespace

PdfPages::PdfPages(std::string title) : title_(std::move(title)) {}

void PdfPages::Append(std::string_view pdf, const std::string& source_name) {
  try {
    if (pdf.substr(0, 5) != "%PDF-") throw Malformed();
    const Source source = ReadSource(pdf);
    const std::string_view text = source.text;
    const std::vector<int> root = References(text, ValueOf(text, source.trailer, "/Root"));
    if (root.size() != 1) throw Malformed();
    const int catalog_number = root[0];
    const Object catalog = ReadObject(source, catalog_number);
    const std::vector<int> tree = References(text, ValueOf(text, catalog.tokens, "/Pages"));
    if (tree.size() != 1) throw Malformed();
    const Object page_tree = ReadObject(source, tree[0]);
    // Whatever the tree would hand down to its pages is not taken over.
    for (std::string_view inherited : {"/Resources", "/MediaBox", "/CropBox", "/Rotate"}) {
      if (!ValueOf(text, page_tree.tokens, inherited).empty()) throw Malformed();
    }
    const std::vector<int> kids = References(text, ValueOf(text, page_tree.tokens, "/Kids"));
    if (kids.empty()) throw Malformed();

    // Every object the pages use, numbered in the order first met; the
    // page tree, the catalog and the information are this PDF's own.
    std::unordered_map<int, int> numbers;
    numbers[tree[0]] = kPageTree;
    numbers[catalog_number] = kCatalog;
    for (int info : References(text, ValueOf(text, source.trailer, "/Info"))) numbers[info] = kInfo;
    int next = kFirstCopied + static_cast<int>(offsets_.size());
    std::vector<std::pair<int, Object>> objects;
    std::deque<int> waiting;
    for (int kid : kids) {
      if (numbers.emplace(kid, next).second) {
        ++next;
        waiting.push_back(kid);
      }
    }
    while (!waiting.empty()) {
      const int number = waiting.front();
      waiting.pop_front();
      Object object = ReadObject(source, number);
      for (int used : References(text, object.tokens)) {
        if (numbers.emplace(used, next).second) {
          ++next;
          waiting.push_back(used);
        }
      }
      objects.emplace_back(number, std::move(object));
    }
    for (std::size_t i = 0; i < kids.size(); ++i) {
      const Object& page = objects[i].second;
      const std::vector<Token> type = ValueOf(text, page.tokens, "/Type");
      if (type.size() != 1 || TextOf(text, type[0]) != "/Page") throw Malformed();
    }

    // Written only once every object has been read.
    std::string body;
    std::vector<std::size_t> offsets;
    for (const auto& [number, object] : objects) {
      offsets.push_back(body_.size() + body.size());
      body += std::to_string(numbers.at(number)) + " 0 obj\n";
      body += Renumbered(text, object.tokens, numbers);
      body += '\n';
      body.append(object.stream);
      body += "endobj\n";
    }
    body_ += body;
    offsets_.insert(offsets_.end(), offsets.begin(), offsets.end());
    for (int kid : kids) pages_.push_back(numbers.at(kid));
    // The newest version any page asks for.
    const std::string_view version = pdf.substr(5, 3);
    if (version.size() == 3 && version[1] == '.' && version > version_) version_ = std::string(version);
  } catch (const Malformed&) {
    throw host::FileError(source_name + ": not a PDF whose pages can be taken over as they stand");
  }
}

std::string PdfPages::Finish() const {
  // Binary comment second, so that the file is taken for binary.
  std::string out = "%PDF-" + version_ + "\n%\xe2\xe3\xcf\xd3\n";
  const std::size_t body_offset = out.size();
  out += body_;
  std::vector<std::size_t> own(3);
  own[0] = out.size();
  char date[32];
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  std::strftime(date, sizeof date, "D:%Y%m%d%H%M%SZ", &utc);
  out += std::to_string(kInfo) + " 0 obj\n<<\n/Title " + PdfText(title_) + "\n/Creator (kroki)\n/Producer (kroki)\n" +
         "/CreationDate (" + date + ")\n>>\nendobj\n";
  own[1] = out.size();
  out += std::to_string(kCatalog) + " 0 obj\n<<\n/Type /Catalog\n/Pages " + std::to_string(kPageTree) +
         " 0 R\n>>\nendobj\n";
  own[2] = out.size();
  out += std::to_string(kPageTree) + " 0 obj\n<<\n/Type /Pages\n/Kids [\n";
  for (int page : pages_) out += std::to_string(page) + " 0 R\n";
  out += "]\n/Count " + std::to_string(pages_.size()) + "\n>>\nendobj\n";
  const std::size_t xref = out.size();
  const std::size_t size = kFirstCopied + offsets_.size();
  out += "xref\n0 " + std::to_string(size) + "\n0000000000 65535 f \n";
  char entry[24];
  auto add = [&](std::size_t offset) {
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    out += entry;
  };
  for (std::size_t offset : own) add(offset);
  for (std::size_t offset : offsets_) add(body_offset + offset);
  out += "trailer\n<<\n/Size " + std::to_string(size) + "\n/Info " + std::to_string(kInfo) + " 0 R\n/Root " +
         std::to_string(kCatalog) + " 0 R\n>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

}  // namespace kroki::cadhost::render
