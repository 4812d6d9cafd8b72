// Turkish names of the synthetic project: streets, owners, land uses, map
// sheets and boundary points.
#pragma once

#include <cstdint>
#include <string>

#include "sample/random.h"

namespace kroki::sample {

// The k-th avenue ("Atatürk Caddesi", ...); numbered ("1012. Cadde") once
// the list of names runs out. k >= 0.
std::string AvenueName(int k);
// The k-th street ("Lale Sokak", ...); numbered ("1205. Sokak") once the
// list runs out. k >= 0.
std::string StreetName(int k);

// Owner text of a parcel: one person, or two in the "A:B" form (often a
// married couple sharing the surname), now and then the Treasury.
std::string OwnerText(SplitMix64& random);
// Land use ("nitelik") of a parcel by what stands on it.
std::string LandUse(bool has_building, bool registered_building, SplitMix64& random);

// Name of the 1/1000 map sheet of the 500 m cell (row = floor(northing /
// 500), column = floor(easting / 500)), in the "H21-C-13-A-1" form: the
// 1/50,000 sheet, its 1/25,000 quarter, the 1/5,000 sheet (1-25), the
// 1/2,000 quarter (A-D) and the 1/1,000 quarter (1-4).
std::string SheetName(std::int64_t row, std::int64_t column);

// Boundary point names: the block number and a three-digit sequence
// ("101001"), with a leading zero when asked ("0101005"); OS points
// ("OS12") and polygon points ("P.15").
std::string BlockPointName(int block_number, int sequence, bool leading_zero);
std::string OsPointName(int number);
std::string PolygonPointName(int number);

}  // namespace kroki::sample
