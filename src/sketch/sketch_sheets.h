// Which sheets a sketch run builds, and the file each sketch goes to.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kroki::db {
class Database;
}

namespace kroki::sketch {

// One row of a block's sheet list.
struct SketchSheet {
  std::string giscode;
  std::string block;  // the part of the giscode before the first "_"
  int sequence = 0;   // SIRA: the part after the first "_" read as a whole number
  std::string name;   // adi: the ada/parsel name of the sheet's first parcel

  friend bool operator==(const SketchSheet&, const SketchSheet&) = default;
};

// A range of sheet sequence numbers, both ends included.
struct SheetRange {
  int first = 0;
  int last = 500;
};

// The sheets of block in parselkume ordered by their sequence number: those
// whose giscode's part before the first "_" equals block (block 10 never
// picks up 105_1), with a range only those whose sequence lies in it.
// Every outside value is bound, never spliced into the statement.
std::vector<SketchSheet> BlockSheets(db::Database& database, const std::string& block,
                                     const std::optional<SheetRange>& range = std::nullopt);

// A giscode that more than one parselkume row carries, with the names of
// those rows.
struct DuplicateGiscode {
  std::string giscode;
  int count = 0;
  std::vector<std::string> names;
};

std::vector<DuplicateGiscode> FindDuplicateGiscodes(db::Database& database);

// The giscodes that more than one sheet of the list carries, in the order
// they first appear, each with the names of those sheets.
std::vector<DuplicateGiscode> DuplicatesIn(const std::vector<SketchSheet>& sheets);

// Every giscode of parselkume once, in the order of the rows.
std::vector<std::string> SheetKeys(db::Database& database);

// The log lines that warn of one duplicate: the count line, then one line
// per row carrying it.
std::vector<std::string> DuplicateWarningLines(const DuplicateGiscode& duplicate);

// The file of a sheet's sketch: the output folder text followed directly
// by the giscode and ".ncz" (the folder text carries its own trailing
// separator). Nothing when the giscode could put the file elsewhere or
// cannot be a file name: a path separator, "..", a control character, a
// character file systems refuse, or a file name longer than a save can
// write (255 bytes less the room of the save's temporary beside it).
std::optional<std::string> SketchFileName(const std::string& output_folder, const std::string& giscode);

}  // namespace kroki::sketch
