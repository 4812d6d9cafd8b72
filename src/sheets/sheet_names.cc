#include "sheets/sheet_names.h"

#include <charconv>
#include <ctime>
#include <system_error>

#include "sheets/sheet_error.h"

namespace kroki::sheets {

std::string BlockOfName(std::string_view name) { return std::string(name.substr(0, name.find('/'))); }

std::string BlockOfKey(std::string_view key) { return std::string(key.substr(0, key.find('_'))); }

std::string SheetKey(std::string_view block, long long sequence) {
  return std::string(block) + "_" + std::to_string(sequence);
}

std::optional<long long> WholeNumber(std::string_view text) {
  // from_chars takes a minus sign but not a plus sign.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int SheetColour(const std::string& block) {
  const std::optional<long long> number = WholeNumber(block);
  if (!number) throw SheetError("Ada numarası tam sayı değil: \"" + block + "\" (bölme rengi ada numarasından alınır)");
  return static_cast<int>(*number % 200);
}

namespace {

// Length of the UTF-8 sequence that starts with `lead`, or 1 for a byte
// that cannot start one.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

}  // namespace

std::string FirstCharacters(const std::string& text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t n = 0; n < count && i < text.size(); ++n) {
    std::size_t length = SequenceLength(static_cast<unsigned char>(text[i]));
    // A sequence cut short or with a bad continuation byte: its lead byte
    // counts alone.
    if (i + length > text.size()) length = 1;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
        length = 1;
        break;
      }
    }
    i += length;
  }
  return text.substr(0, i);
}

std::string NowText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[32];
  const std::size_t length = std::strftime(buffer, sizeof buffer, "%d.%m.%Y %H:%M:%S", &local);
  return std::string(buffer, length);
}

}  // namespace kroki::sheets
