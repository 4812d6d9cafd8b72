// DXF text conversions: justification, MTEXT formatting, %% codes.
#include "cadhost/dxf_text.h"

#include <array>

namespace kroki::cadhost {
namespace {

// Ordered by attachment number, so number n sits at index n - 1: 5 gives "MC". Reordering entries
// changes what each number means.
constexpr std::array<const char*, 9> kAttachmentCodes = {"TL", "TC", "TR", "ML", "MC", "MR", "BL", "BC", "BR"};

// Skips a formatting code's argument up to and including its ';'.
std::size_t SkipArgument(std::string_view text, std::size_t from) {
  // An argument with no ';' runs to the end of the text, so callers get an index no greater than
  // text.size() and their loops end.
  const std::size_t end = text.find(';', from);
  return end == std::string_view::npos ? text.size() : end + 1;
}

}  // namespace

std::optional<DxfTextAlignment> TextAlignmentOfJustification(std::string_view code) {
  if (code == "L") return DxfTextAlignment{0, 0};
  if (code == "R") return DxfTextAlignment{2, 0};
  if (code == "M") return DxfTextAlignment{4, 0};
  // The one-letter codes are handled above. Past this check, both code[0] and code[1] exist, and
  // an empty code has been rejected.
  if (code.size() != 2) return std::nullopt;
  int vertical = 0;
  switch (code[0]) {
    case 'T':
      vertical = 3;
      break;
    case 'M':
      vertical = 2;
      break;
    case 'B':
      vertical = 1;
      break;
    default:
      return std::nullopt;
  }
  int horizontal = 0;
  switch (code[1]) {
    case 'L':
      horizontal = 0;
      break;
    case 'C':
      horizontal = 1;
      break;
    case 'R':
      horizontal = 2;
      break;
    default:
      return std::nullopt;
  }
  return DxfTextAlignment{horizontal, vertical};
}

std::string JustificationOfTextAlignment(DxfTextAlignment alignment) {
  const int h = alignment.horizontal;
  const int v = alignment.vertical;
  if (h == 3 || h == 5) return "L";
  // Vertical is ignored here, so (4, 0) and (4, 2) both give "M".
  if (h == 4) return "M";
  if (h < 0 || h > 2) return "L";
  // Baseline and out-of-range verticals have no two-letter code of their own. Centre falls to
  // "BC", so (1, 0) reads back as (1, 1).
  if (v <= 0 || v > 3) {
    if (h == 0) return "L";
    if (h == 2) return "R";
    return "BC";
  }
  std::string code;
  code += v == 3 ? 'T' : (v == 2 ? 'M' : 'B');
  code += h == 0 ? 'L' : (h == 1 ? 'C' : 'R');
  return code;
}

bool UsesAlignmentPoint(DxfTextAlignment alignment) {
  // Tested first because both values are nonzero and would otherwise pass the test below. Of the
  // rest, only (0, 0) uses the insertion point.
  if (alignment.horizontal == 3 || alignment.horizontal == 5) return false;
  return alignment.horizontal != 0 || alignment.vertical != 0;
}

std::string JustificationOfMTextAttachment(int attachment) {
  if (attachment < 1 || attachment > 9) return "TL";
  return kAttachmentCodes[attachment - 1];
}

std::string PlainMText(std::string_view contents) {
  std::string out;
  out.reserve(contents.size());
  std::size_t i = 0;
  while (i < contents.size()) {
    const char c = contents[i];
    if (c == '{' || c == '}') {
      ++i;
      continue;
    }
    // A backslash that ends the text has no code after it and is copied as it is. Past this point
    // contents[i + 1] is valid.
    if (c != '\\' || i + 1 >= contents.size()) {
      out += c;
      ++i;
      continue;
    }
    const char code = contents[i + 1];
    switch (code) {
      case 'P':
      case 'N':
        out += '\n';
        i += 2;
        break;
      case '~':
        out += ' ';
        i += 2;
        break;
      case '\\':
      case '{':
      case '}':
        out += code;
        i += 2;
        break;
      // These toggles take no argument, so only two characters are skipped. Looking for a ';' here
      // would swallow visible text.
      case 'L':
      case 'l':
      case 'O':
      case 'o':
      case 'K':
      case 'k':
        i += 2;
        break;
      case 'A':
      case 'C':
      case 'c':
      case 'F':
      case 'f':
      case 'H':
      case 'h':
      case 'Q':
      case 'q':
      case 'T':
      case 't':
      case 'W':
      case 'w':
      case 'p':
        i = SkipArgument(contents, i + 2);
        break;
      case 'S': {
        const std::size_t end = SkipArgument(contents, i + 2);
        // Leaves the closing ';' out of the copied text; an unterminated stack is copied to its
        // end. For "\S1#2;" at i = 0, end is 6 and stop is 5, giving "1/2".
        const std::size_t stop = end > 0 && end <= contents.size() && contents[end - 1] == ';' ? end - 1 : end;
        for (std::size_t k = i + 2; k < stop; ++k) {
          const char s = contents[k];
          out += (s == '^' || s == '#') ? '/' : s;
        }
        i = end;
        break;
      }
      default:
        // For an unknown code only the backslash is copied, and the next character goes through
        // the loop normally.
        out += c;
        ++i;
        break;
    }
  }
  return out;
}

std::string DecodeSpecialCodes(std::string_view text) {
  if (text.find("%%") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  // The loop header has no increment: each recognised code advances i by 3 and continues, while
  // other text falls through to the single-character copy. "%%%%d" becomes "%%d", since the first
  // three characters yield one percent sign and the remaining "%d" is copied.
  for (std::size_t i = 0; i < text.size();) {
    if (i + 2 < text.size() && text[i] == '%' && text[i + 1] == '%') {
      switch (text[i + 2]) {
        case 'd':
        case 'D':
          out += "\u00B0";
          i += 3;
          continue;
        case 'p':
        case 'P':
          out += "\u00B1";
          i += 3;
          continue;
        case 'c':
        case 'C':
          out += "\u2300";
          i += 3;
          continue;
        case '%':
          out += '%';
          i += 3;
          continue;
        case 'u':
        case 'U':
        case 'o':
        case 'O':
          i += 3;
          continue;
        default:
          break;
      }
    }
    out += text[i++];
  }
  return out;
}

}  // namespace kroki::cadhost
