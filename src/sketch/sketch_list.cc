/*
 * Walks one folder without descending, keeps the regular files that match by name, and sorts what
 * it kept.
 */
#include "sketch/sketch_list.h"

#include <algorithm>
#include <filesystem>

#include "host/numbers.h"

namespace kroki::sketch {
namespace {

constexpr std::string_view kSketchExtension = ".ncz";

}  // namespace

std::vector<std::string> ListSketchFiles(const std::string& folder, std::string_view prefix) {
  std::vector<std::string> names;
  std::error_code error;
  // Errors go to codes, not exceptions: a failure part-way ends the loop with the names found so
  // far.
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    std::error_code kind;
    if (!entry->is_regular_file(kind)) continue;
    std::string name = entry->path().filename().string();
    // A file called just ".ncz" is left out by the length test.
    if (name.size() <= kSketchExtension.size() || !host::AsciiEndsWithIgnoreCase(name, kSketchExtension) ||
        !host::AsciiStartsWithIgnoreCase(name, prefix)) {
      continue;
    }
    names.push_back(std::move(name));
  }
  // The byte comparison settles names differing only in case: "A.ncz" before "a.ncz".
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string lower_a = host::AsciiLower(a);
    const std::string lower_b = host::AsciiLower(b);
    return lower_a != lower_b ? lower_a < lower_b : a < b;
  });
  return names;
}

}  // namespace kroki::sketch
