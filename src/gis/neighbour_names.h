// "Komşu Adı Excelden Al": the neighbour-name list (tblListeKomsuAd) from
// the first sheet of a workbook, its columns "Komşu Adı" and "Komşu Kroki
// Adı" found by their headings.
#pragma once

#include <string>
#include <vector>

#include "db/database.h"
#include "db/neighbour_names.h"

namespace kroki::gis {

inline constexpr const char* kNameHeading = "Komşu Adı";
inline constexpr const char* kReportNameHeading = "Komşu Kroki Adı";
// The message of a completed import.
inline constexpr const char* kNamesLoaded = "Komşu Ad Bilgileri Yüklendi";
// The error box of a failed import starts with this text, the error's own
// message follows.
inline constexpr const char* kImportFailed = "Askı oku işleminde hata oluştu..";

// The pairs of the workbook at path (.xls, .xlsx or .ods): the first sheet's
// first row holds the headings, in any order and beside other columns
// (which are left out); every later row gives one pair, in sheet order, an
// empty cell an empty text. A row empty in both columns is left out. Throws
// GisError naming the file and what is wrong: no workbook, a heading that
// is missing or stands twice, a row whose cell is no valid text.
std::vector<db::NeighbourName> ReadNeighbourNames(const std::string& path);

// Reads the whole workbook first, then replaces the list with its pairs in
// one transaction; on any error the list stays as it was. Returns how many
// pairs were stored.
int ImportNeighbourNames(db::Database& database, const std::string& path);

}  // namespace kroki::gis
