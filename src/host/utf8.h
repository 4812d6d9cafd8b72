// UTF-8 decoding and encoding, shared by text measuring and the file
// formats.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kroki::host {

// Reads one code point at text[i] and advances i past it. An invalid or
// cut-short sequence gives nothing and advances i by one byte, so the
// caller decides how to show the byte.
std::optional<char32_t> NextUtf8(std::string_view text, std::size_t& i);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace kroki::host
