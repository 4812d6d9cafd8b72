// The rows of the koor table: the points of the sheet being built, read by
// the coordinate lists and the frontage dimensions.
#pragma once

#include <optional>
#include <string>

#include "db/database.h"
#include "host/coord.h"

namespace kroki::sketch {

// Empties koor; the run does it at the start of every sheet.
void ClearKoorRows(db::Database& database);

// True when koor has a row whose ADI is name.
bool HasKoorRow(db::Database& database, const std::string& name);

// Inserts one row: adano the sheet's key, ADI the point name, y and x the
// point's coordinates as numbers (REAL) rounded to two decimals, noktano
// when given.
void InsertKoorRow(db::Database& database, const std::string& giscode, const std::string& name,
                   const host::HostCoord& point, std::optional<long long> noktano = std::nullopt);

// A coordinate as the sketch writes it: two decimals ("0.00"), a decimal
// point whatever the locale.
std::string KoorText(double value);

// A coordinate as koor stores it: value rounded to two decimals.
double KoorValue(double value);

// How far apart two koor coordinates may be and still be one point: far
// below the two decimals they are rounded to, far above a double's error.
inline constexpr double kKoorTolerance = 1e-6;

}  // namespace kroki::sketch
