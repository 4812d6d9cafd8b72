// The naming scheme of parcels and sheets, in one place.
//
//   parcel name    block + "/" + parcel number          101/7
//   sheet name     the head's parcel name, or after
//                  renumbering block + "/" + the
//                  sheet's smallest parcel number       101/3
//   sheet key      block + "_" + sequence (1-based)     101_2
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kroki::sheets {

// The block part of a parcel or sheet name: everything before the first
// "/" (the whole name when it has none).
std::string BlockOfName(std::string_view name);
// The block part of a sheet key: everything before the first "_" (the
// whole key when it has none).
std::string BlockOfKey(std::string_view key);
// block + "_" + sequence.
std::string SheetKey(std::string_view block, long long sequence);

// The value of a text that is a whole number in decimal digits with an
// optional sign and nothing else; nothing otherwise (also on overflow).
std::optional<long long> WholeNumber(std::string_view text);

// The colour of a newly drawn sheet outline: the block number modulo 200.
// Throws SheetError naming the block when it is not a whole number.
int SheetColour(const std::string& block);

// The first `count` characters (code points) of a UTF-8 text; a
// multi-byte sequence is never cut. Bytes that are not valid UTF-8 count
// as one character each.
std::string FirstCharacters(const std::string& text, std::size_t count);

// The local date and time as the log lines show it: "dd.mm.yyyy hh:mm:ss".
std::string NowText();

}  // namespace kroki::sheets
