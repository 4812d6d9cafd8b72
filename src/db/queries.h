// The fixed queries of the data module: the sheet list, the area check and
// the lists shown as they are. None takes an outside value. Each returns a
// prepared statement ready to Step; column names are read without regard
// to case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/database.h"

namespace kroki::db {

// quKume, the sheet list, from parselkume. Columns:
//   Adi      name of the sheet outline
//   giscode  sheet key: block number, "_", sheet number
//   ADA      the part of giscode before its first "_" (the whole key when
//            it has none)
//   SIRA     the part after it as an integer (NULL without "_"; text that
//            is not a number counts as 0)
// Ordered by ADA as text, then SIRA as a number.
Statement QuKume(Database& database);

// qrAlanKontrol, the area check: every block (ada) joined with its parcels
// (ParselGeo.ADA = ada.adi), one row per block that has parcels. Columns:
//   ADA            block number
//   AdaAlan        block area, m², rounded to 2 decimals
//   TopParselAlan  sum of the parcel areas (ALAN), rounded to 2 decimals
//   FARK           block area minus that sum, rounded to 2 decimals
//   ParselSay      number of parcels
// Ordered by FARK, largest first.
Statement QrAlanKontrol(Database& database);

// The check lists and the other lists, every column as the table has it.
Statement AKontrolList(Database& database);   // overlapping parcels
Statement NKontrolList(Database& database);   // point problems
Statement ParselCakisan(Database& database);  // objects overlapping parcels
Statement ParselNokta(Database& database);    // PARSEL_NOKTA ordered by NoktaAdi
Statement Smalik(Database& database);         // the owner list (view smalik)

// One row of the sheet list.
struct KumeRow {
  std::string adi;
  std::string giscode;
  std::string ada;
  std::optional<std::int64_t> sira;  // none when giscode has no "_"
};

// One row of the area check.
struct AlanKontrolRow {
  std::string ada;
  double ada_alan = 0;
  double top_parsel_alan = 0;
  double fark = 0;
  std::int64_t parsel_say = 0;
};

// The rows of QuKume and QrAlanKontrol, in their order.
std::vector<KumeRow> ReadKume(Database& database);
std::vector<AlanKontrolRow> ReadAlanKontrol(Database& database);

}  // namespace kroki::db
