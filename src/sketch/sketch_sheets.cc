#include "sketch/sketch_sheets.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/database.h"
#include "db/names.h"

namespace kroki::sketch {
namespace {

// The block part and the sequence of a giscode, as SQL over parselkume:
// instr() is 0 for a key without "_", whose block part is the whole key
// and whose sequence is 0.
constexpr const char* kBlockPart =
    "CASE WHEN instr(giscode, '_') > 0 THEN substr(giscode, 1, instr(giscode, '_') - 1) ELSE giscode END";
constexpr const char* kSequence =
    "CASE WHEN instr(giscode, '_') > 0 THEN CAST(substr(giscode, instr(giscode, '_') + 1) AS INTEGER) ELSE 0 END";

// Characters no file name may hold here or on the systems the sketches
// are copied to.
constexpr std::string_view kRefused = "/\\:*?\"<>|";

// The longest file name, in bytes, of the usual file systems (NAME_MAX).
constexpr std::size_t kLongestFileName = 255;
// A sketch is saved through a temporary beside it named
// ".NAME.kroki-tmp-PID-N", to which SQLite adds "-journal" while it
// writes: 38 bytes more than NAME at most. A sketch's name leaves room for
// them, or the save fails after the sketch has been built.
constexpr std::size_t kSaveTemporaryRoom = 40;

}  // namespace

std::vector<SketchSheet> BlockSheets(db::Database& database, const std::string& block,
                                     const std::optional<SheetRange>& range) {
  std::string sql = std::string("SELECT giscode, ") + kBlockPart + " AS ADA, " + kSequence + " AS SIRA, adi FROM " +
                    db::table::kParselKume + " WHERE ";
  sql += std::string(kBlockPart) + " = ?1";
  if (range) sql += std::string(" AND ") + kSequence + " BETWEEN ?2 AND ?3";
  sql += std::string(" ORDER BY ") + kSequence + ", Kimlik";
  db::Statement statement = database.Prepare(sql);
  statement.Bind(1, block);
  if (range) {
    statement.Bind(2, static_cast<std::int64_t>(range->first));
    statement.Bind(3, static_cast<std::int64_t>(range->last));
  }
  std::vector<SketchSheet> sheets;
  while (statement.Step()) {
    sheets.push_back(
        SketchSheet{statement.Text(0), statement.Text(1), static_cast<int>(statement.Int(2)), statement.Text(3)});
  }
  return sheets;
}

std::vector<DuplicateGiscode> FindDuplicateGiscodes(db::Database& database) {
  const std::string table = db::table::kParselKume;
  db::Statement counts =
      database.Prepare("SELECT " + table + ".giscode, Count(" + table + ".Kimlik) AS CNT FROM " + table + " GROUP BY " +
                       table + ".giscode HAVING (((Count(" + table + ".Kimlik))>1))");
  std::vector<DuplicateGiscode> duplicates;
  while (counts.Step()) duplicates.push_back({counts.Text(0), static_cast<int>(counts.Int(1)), {}});
  db::Statement names = database.Prepare("SELECT adi FROM " + table + " WHERE giscode = ?1 ORDER BY Kimlik");
  for (DuplicateGiscode& duplicate : duplicates) {
    names.Reset();
    names.Bind(1, duplicate.giscode);
    while (names.Step()) duplicate.names.push_back(names.Text(0));
  }
  return duplicates;
}

std::vector<DuplicateGiscode> DuplicatesIn(const std::vector<SketchSheet>& sheets) {
  std::vector<DuplicateGiscode> duplicates;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const std::string& giscode = sheets[i].giscode;
    bool seen_before = false;
    for (std::size_t j = 0; j < i && !seen_before; ++j) seen_before = sheets[j].giscode == giscode;
    if (seen_before) continue;
    DuplicateGiscode duplicate{giscode, 0, {}};
    for (std::size_t j = i; j < sheets.size(); ++j) {
      if (sheets[j].giscode != giscode) continue;
      ++duplicate.count;
      duplicate.names.push_back(sheets[j].name);
    }
    if (duplicate.count > 1) duplicates.push_back(std::move(duplicate));
  }
  return duplicates;
}

std::vector<std::string> SheetKeys(db::Database& database) {
  db::Statement keys = database.Prepare(std::string("SELECT giscode FROM ") + db::table::kParselKume +
                                        " GROUP BY giscode ORDER BY min(Kimlik)");
  std::vector<std::string> giscodes;
  while (keys.Step()) giscodes.push_back(keys.Text(0));
  return giscodes;
}

std::vector<std::string> DuplicateWarningLines(const DuplicateGiscode& duplicate) {
  std::vector<std::string> lines;
  lines.push_back("**DİKKAT: " + duplicate.giscode + " Nolu Kümeden " + std::to_string(duplicate.count) + " ADET VAR");
  for (const std::string& name : duplicate.names) {
    lines.push_back("     ****Gis Bağlantı Anahtarı: " + duplicate.giscode + " ****  Adı:" + name);
  }
  return lines;
}

std::optional<std::string> SketchFileName(const std::string& output_folder, const std::string& giscode) {
  if (giscode.empty() || giscode == "." || giscode.find("..") != std::string::npos) return std::nullopt;
  for (const char c : giscode) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || kRefused.find(c) != std::string_view::npos) {
      return std::nullopt;
    }
  }
  std::string file = output_folder + giscode + ".ncz";
  const std::size_t separator = file.find_last_of("/\\");
  const std::size_t name_length = separator == std::string::npos ? file.size() : file.size() - separator - 1;
  if (name_length > kLongestFileName - kSaveTemporaryRoom) return std::nullopt;
  return file;
}

}  // namespace kroki::sketch
