// The small rules of the checks that need no drawing: when a point lies on
// a corner, how an area's name gives block and parcel, which block a point
// name belongs to, and how figures and times are written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kroki::checks {

// A point lies on a corner when their plane distance (m), rounded to three
// decimals with halves to even, is below 0.01: 0.0094 counts, 0.0096
// (0.010) does not.
bool OnCorner(double distance);

// Block and parcel of an area's name, split at "/" (blanks separate too):
// "105/12" gives 105 and 12; a name without "/" is the block alone, with
// parcel "0".
struct AreaName {
  std::string block;
  std::string parcel;
};
AreaName SplitAreaName(std::string_view name);

// The block a point name belongs to, compared with a block name of
// block_length characters: for a name with "/", the part before the first
// "/"; otherwise the name read as a whole number and written back without
// leading zeros, cut to block_length characters ("0105045" for block "105"
// gives "105"). Nothing for a name with "S." and for one that is not a
// whole number: such a point belongs to no block.
std::optional<std::string> BlockPrefix(std::string_view point_name, std::size_t block_length);

// value rounded to the given number of decimals, as it is written with
// that many ("0.00", "0.000").
double Rounded(double value, int decimals);

// "dd.mm.yyyy hh:mm:ss" and "hh:mm:ss", local time, for the log.
std::string DateTimeText();
std::string TimeText();

}  // namespace kroki::checks
