#include "gis/gdal/sqlite_views.h"

#include <cstddef>
#include <vector>

#include "gis/gdal/ogr_support.h"
#include "gis/gis_error.h"
#include "host/numbers.h"

namespace kroki::gis::gdal {
namespace {

// A token of SQL text: a bare word (a keyword or a name), a quoted name,
// or one character of punctuation. String literals and comments are left
// out. Names are kept in ASCII lower case, the case SQLite ignores.
struct Token {
  enum class Kind { kWord, kQuoted, kPunctuation };
  Kind kind;
  std::string text;

  bool IsName() const { return kind != Kind::kPunctuation; }
  bool IsWord(std::string_view word) const { return kind == Kind::kWord && text == word; }
  bool Is(char c) const { return kind == Kind::kPunctuation && text.size() == 1 && text[0] == c; }
};

bool IsWordByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x80 || c == '_' || c == '$' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
         (c >= 'A' && c <= 'Z');
}

// The text from a quote up to its closing quote, a doubled closing quote
// standing for itself; at points past the closing quote.
std::string Quoted(std::string_view sql, std::size_t& at, char close) {
  std::string text;
  ++at;
  while (at < sql.size()) {
    if (sql[at] == close) {
      if (close != ']' && at + 1 < sql.size() && sql[at + 1] == close) {
        text += close;
        at += 2;
        continue;
      }
      ++at;
      return text;
    }
    text += sql[at++];
  }
  return text;
}

std::vector<Token> Tokens(std::string_view sql) {
  std::vector<Token> tokens;
  std::size_t at = 0;
  while (at < sql.size()) {
    const char c = sql[at];
    if (host::IsAsciiSpace(c)) {
      ++at;
    } else if (c == '-' && at + 1 < sql.size() && sql[at + 1] == '-') {
      at = sql.find('\n', at);
      if (at == std::string_view::npos) at = sql.size();
    } else if (c == '/' && at + 1 < sql.size() && sql[at + 1] == '*') {
      at = sql.find("*/", at + 2);
      at = at == std::string_view::npos ? sql.size() : at + 2;
    } else if (c == '\'') {
      Quoted(sql, at, '\'');
    } else if (c == '"' || c == '`' || c == '[') {
      tokens.push_back({Token::Kind::kQuoted, host::AsciiLower(Quoted(sql, at, c == '[' ? ']' : c))});
    } else if (IsWordByte(c)) {
      const std::size_t start = at;
      while (at < sql.size() && IsWordByte(sql[at])) ++at;
      tokens.push_back({Token::Kind::kWord, host::AsciiLower(sql.substr(start, at - start))});
    } else {
      tokens.push_back({Token::Kind::kPunctuation, std::string(1, c)});
      ++at;
    }
  }
  return tokens;
}

// The index of the parenthesis closing the one at open (or the end).
std::size_t Closing(const std::vector<Token>& tokens, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < tokens.size(); ++i) {
    if (tokens[i].Is('(')) ++depth;
    if (tokens[i].Is(')') && --depth == 0) return i;
  }
  return tokens.size();
}

}  // namespace

std::optional<std::string> RecursiveExpression(std::string_view sql) {
  const std::vector<Token> tokens = Tokens(sql);
  const auto at = [&](std::size_t i) -> const Token& {
    static const Token kEnd{Token::Kind::kPunctuation, ";"};
    return i < tokens.size() ? tokens[i] : kEnd;
  };
  // Every WITH clause, those of subqueries too: each names its
  // expressions, "name [(columns)] AS [NOT] [MATERIALIZED] (query)",
  // separated by commas.
  for (std::size_t with = 0; with < tokens.size(); ++with) {
    if (!tokens[with].IsWord("with")) continue;
    std::size_t i = with + 1;
    if (at(i).IsWord("recursive")) ++i;
    while (at(i).IsName()) {
      const std::string& name = at(i).text;
      ++i;
      if (at(i).Is('(')) i = Closing(tokens, i) + 1;
      if (!at(i).IsWord("as")) break;
      ++i;
      if (at(i).IsWord("not")) ++i;
      if (at(i).IsWord("materialized")) ++i;
      if (!at(i).Is('(')) break;
      const std::size_t close = Closing(tokens, i);
      // A name after a dot is a column or a table of another schema.
      for (std::size_t k = i + 1; k < close; ++k) {
        if (tokens[k].IsName() && tokens[k].text == name && !tokens[k - 1].Is('.')) return name;
      }
      i = close + 1;
      if (!at(i).Is(',')) break;
      ++i;
    }
  }
  return std::nullopt;
}

void RefuseRecursiveViews(const std::string& path, GDALDataset& dataset) {
  const std::string driver = dataset.GetDriverName();
  if (driver != "GPKG" && driver != "SQLite") return;
  // The file's own SQL engine answers (not OGR's dialect), from the schema
  // alone: no view is run.
  OGRLayer* views = dataset.ExecuteSQL("SELECT name, sql FROM sqlite_master WHERE type = 'view'", nullptr, nullptr);
  if (views == nullptr) {
    throw GisError(path + ": the views of the file cannot be listed (" + ogr::LastError() + ")");
  }
  struct ReleaseResult {
    GDALDataset& dataset;
    OGRLayer* result;
    ~ReleaseResult() { dataset.ReleaseResultSet(result); }
  } release{dataset, views};
  for (auto& view : *views) {
    const std::optional<std::string> expression = RecursiveExpression(view->GetFieldAsString(1));
    if (!expression) continue;
    throw GisError(path + ": the view \"" + view->GetFieldAsString(0) + "\" is recursive (its WITH query \"" +
                   *expression + "\" reads itself), and reading it may never end; the file is not read");
  }
}

}  // namespace kroki::gis::gdal
