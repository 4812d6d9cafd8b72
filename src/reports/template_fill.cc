#include "reports/template_fill.h"

#include <kainjow/mustache.hpp>

#include <algorithm>
#include <string_view>
#include <vector>

#include "reports/report_error.h"

namespace kroki::reports {
namespace {

namespace mustache = kainjow::mustache;
using Clock = std::chrono::steady_clock;

// An escaped field grows at most sixfold ('"' becomes "&quot;").
constexpr std::size_t kEscapeGrowth = 6;

// value with the characters that XML 1.0 cannot hold (the C0 controls
// other than tab, line feed and carriage return: a NUL in a block name,
// say) replaced by U+FFFD. Such a value would make the filled template
// unreadable, and the template would be blamed for the data.
std::string XmlSafe(const std::string& value) {
  std::string safe;
  safe.reserve(value.size());
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') {
      safe += "\xEF\xBF\xBD";
    } else {
      safe += c;
    }
  }
  return safe;
}

mustache::data ToMustache(const DataNode& node) {
  mustache::data data{mustache::data::type::object};
  for (const auto& [name, value] : node.fields) data.set(name, XmlSafe(value));
  for (const auto& [name, records] : node.lists) {
    mustache::data list{mustache::data::type::list};
    for (const DataNode& record : records) list.push_back(ToMustache(record));
    data.set(name, list);
  }
  return data;
}

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The list a section tag repeats: the last part of a dotted name
// ("qrAda.qrkoor" is qrkoor).
std::string_view ListName(std::string_view tag_name) {
  const std::size_t dot = tag_name.rfind('.');
  return dot == std::string_view::npos ? tag_name : tag_name.substr(dot + 1);
}

std::string Prefix(const std::string& name) { return "report template " + name + ": "; }

// Throws ReportError when a section opens inside an open section of the
// same list: every record of the outer round repeats the whole list
// again. The tags are found as the Mustache parser finds them (changed
// delimiters and {{{triple}}} tags included); syntax errors are left to it.
void RefuseSelfNestedSections(const std::string& name, const std::string& text) {
  struct OpenSection {
    std::string list;  // empty for an inverted section, which does not repeat
    int line;
  };
  std::vector<OpenSection> open_sections;
  std::string begin = "{{";
  std::string end = "}}";
  int line = 1;
  std::size_t counted_to = 0;
  std::size_t at = 0;
  while ((at = text.find(begin, at)) != std::string::npos) {
    line += static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(counted_to),
                                        text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    counted_to = at;
    std::size_t contents = at + begin.size();
    const bool triple = begin == "{{" && end == "}}" && contents < text.size() && text[contents] == '{';
    const std::string& close = triple ? std::string("}}}") : end;
    if (triple) ++contents;
    const std::size_t close_at = text.find(close, contents);
    if (close_at == std::string::npos) return;
    const std::string_view tag = Trim(std::string_view(text).substr(contents, close_at - contents));
    at = close_at + close.size();
    if (triple || tag.empty()) continue;
    switch (tag.front()) {
      case '=': {
        // "=<% %>=": the delimiters from here on.
        if (tag.size() < 5 || tag.back() != '=') return;
        const std::string_view pair = Trim(tag.substr(1, tag.size() - 2));
        const std::size_t space = pair.find(' ');
        if (space == std::string_view::npos) return;
        begin = std::string(pair.substr(0, space));
        end = std::string(Trim(pair.substr(space + 1)));
        if (begin.empty() || end.empty()) return;
        break;
      }
      case '#': {
        const std::string_view section = Trim(tag.substr(1));
        const std::string_view list = ListName(section);
        for (const OpenSection& outer : open_sections) {
          if (!list.empty() && outer.list == list) {
            throw ReportError(Prefix(name) + "the section {{#" + std::string(section) + "}} on line " +
                              std::to_string(line) + " lies inside the section of the same list opened on line " +
                              std::to_string(outer.line) +
                              ": a list repeated inside itself multiplies the document, so the template is refused");
          }
        }
        open_sections.push_back({std::string(list), line});
        break;
      }
      case '^':
        open_sections.push_back({std::string(), line});
        break;
      case '/':
        if (!open_sections.empty()) open_sections.pop_back();
        break;
      default:
        break;
    }
  }
}

std::string SizeText(std::size_t bytes) {
  constexpr std::size_t kMb = std::size_t{1} << 20;
  if (bytes >= kMb && bytes % kMb == 0) return std::to_string(bytes / kMb) + " MB";
  return std::to_string(bytes) + " bytes";
}

std::string TimeText(std::chrono::milliseconds time) {
  if (time.count() % 1000 == 0) return std::to_string(time.count() / 1000) + " s";
  return std::to_string(time.count()) + " ms";
}

// Keeps the filling within its limits. The renderer holds the current
// line of the document until the line ends; what it holds is bounded by
// the fields looked up since (each at its escaped worst) and by the
// template's size for each stretch of it walked through since, a new
// stretch starting whenever a record is entered or left.
class FillGuard {
 public:
  FillGuard(const std::string& name, std::size_t template_size, const FillLimits& limits)
      : name_(name), template_size_(template_size), limits_(limits), start_(Clock::now()) {}

  // A finished line of the document is about to be kept.
  void Writing(std::size_t bytes) {
    if (written_ + bytes > limits_.max_bytes) TooLarge();
    written_ += bytes;
    stretches_ = 0;
    field_bytes_ = 0;
    CheckTime();
  }
  // A record entered: a new stretch of the template follows.
  void Entering() {
    ++stretches_;
    Check();
  }
  // A record left. Called from the renderer's destructors: must not throw
  // (the next call checks).
  void Leaving() noexcept { ++stretches_; }
  // A field or list looked up; a field may be written.
  void LookedUp(std::size_t field_bytes) {
    field_bytes_ += field_bytes * kEscapeGrowth;
    Check();
  }

 private:
  void Check() {
    // Compared piecewise, so that no product overflows.
    const std::size_t room = limits_.max_bytes - std::min(limits_.max_bytes, written_);
    if (field_bytes_ > room) TooLarge();
    if (template_size_ > 0 && stretches_ + 1 > (room - field_bytes_) / template_size_) TooLarge();
    CheckTime();
  }
  void CheckTime() {
    if (Clock::now() - start_ > limits_.max_time) {
      throw ReportError(Prefix(name_) + "filling it takes longer than " + TimeText(limits_.max_time) +
                        ", the most a report may take; does a section repeat inside another?");
    }
  }
  [[noreturn]] void TooLarge() {
    throw ReportError(Prefix(name_) + "the filled document grows larger than " + SizeText(limits_.max_bytes) +
                      ", the most a report may hold; does a section repeat inside another?");
  }

  const std::string& name_;
  std::size_t template_size_;
  FillLimits limits_;
  Clock::time_point start_;
  std::size_t written_ = 0;
  std::size_t stretches_ = 0;
  std::size_t field_bytes_ = 0;
};

// The renderer's data stack, telling the guard of every record entered and
// left and every name looked up.
class GuardedContext final : public mustache::context<std::string> {
 public:
  GuardedContext(const mustache::data* root, FillGuard& guard) : context(root), guard_(guard) {}

  void push(const mustache::data* data) override {
    guard_.Entering();
    context::push(data);
  }
  void pop() override {
    context::pop();
    guard_.Leaving();
  }
  const mustache::data* get(const std::string& name) const override {
    const mustache::data* found = context::get(name);
    guard_.LookedUp(found != nullptr && found->is_string() ? found->string_value().size() : 0);
    return found;
  }

 private:
  FillGuard& guard_;
};

// Where the renderer writes each finished line.
class GuardedOutput {
 public:
  explicit GuardedOutput(FillGuard& guard) : guard_(guard) {}
  GuardedOutput& operator<<(const std::string& text) {
    guard_.Writing(text.size());
    document_ += text;
    return *this;
  }
  std::string Take() { return std::move(document_); }

 private:
  FillGuard& guard_;
  std::string document_;
};

}  // namespace

std::string FillTemplate(const std::string& name, const std::string& text, const DataNode& data,
                         const FillLimits& limits) {
  mustache::mustache tmpl{text};
  if (!tmpl.is_valid()) throw ReportError(Prefix(name) + tmpl.error_message());
  RefuseSelfNestedSections(name, text);
  const mustache::data root = ToMustache(data);
  FillGuard guard(name, text.size(), limits);
  GuardedContext context(&root, guard);
  GuardedOutput output(guard);
  tmpl.render(context, output);
  if (!tmpl.is_valid()) throw ReportError(Prefix(name) + tmpl.error_message());
  return output.Take();
}

}  // namespace kroki::reports
