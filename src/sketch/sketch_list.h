// The sketch list ("Kroki Listesi"): the sketch files of the output folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kroki::sketch {

// The names (without folder) of the files directly in folder whose name
// begins with prefix and ends with ".ncz", both compared without regard to
// ASCII case (a Turkish "İ" or "ı" in a name is never folded, whatever the
// locale). Sorted by name without regard to ASCII case, then byte by byte.
// Folders are left out; a missing or unreadable folder lists nothing.
std::vector<std::string> ListSketchFiles(const std::string& folder, std::string_view prefix = {});

}  // namespace kroki::sketch
