// The datasets that fill the report templates, read from the project
// database. templates/reports/README.md describes them for template
// authors; the names of datasets and fields are the ones a template uses.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "db/database.h"

namespace kroki::reports {

// One record of a dataset, and the root of a template's data: fields as
// text (numbers already formatted) and named lists of records (datasets,
// and the detail datasets of a record).
struct DataNode {
  std::map<std::string, std::string> fields;
  std::map<std::string, std::vector<DataNode>> lists;
};

// The data of the coordinate summary for one block:
// - ada: the block asked for;
// - qrSabit: the profile's FIRMA row, every column (one record);
// - qrAda: the block when PARSEL_NOKTA holds points of it (one record with
//   ADA), none otherwise; each record has the detail
// - qrkoor: the distinct ADA, NoktaAdi, x and y of the block's points, x
//   and y rounded to three decimals (halves to even) and written "0.000",
//   ordered by NoktaAdi; x is the northing (X), y the easting (Y).
DataNode KoordineOzetData(db::Database& database, std::int64_t profile_id, const std::string& block);

// The data of the area summary for one block:
// - ada, qrSabit as above;
// - qrAda: the block when the table ada holds it (ADA, AdaAlan: its area,
//   TopParselAlan: the sum of its parcels' areas, FARK: the first less the
//   second, ParselSay: its parcels, NoktaSay: its recorded points), none
//   otherwise; detail
// - qrParsel: its parcels from ParselGeo (PARSEL, ALAN, NITELIK, MALIK,
//   EPARSELNO), ordered by parcel number.
// Areas in m², "0.00".
DataNode AlanOzetData(db::Database& database, std::int64_t profile_id, const std::string& block);

// The data of the parcel areas with frontages for the blocks, in order:
// - qrSabit as above;
// - qrAda: one record per block that has parcels in ParselGeo (ADA,
//   ParselSay), with the detail
// - qrParsel: its parcels (PARSEL, ALAN, NITELIK, MALIK, CEVRE: the sum of
//   its sides), each with the detail
// - qrCephe: its sides in the order of the parcel's corners recorded in
//   PARSEL_NOKTA (NOKTA1, NOKTA2: the points at either end, CEPHE: the
//   side's length from their coordinates). Several points on one corner
//   count once (the first), and a closing corner equal to the first is
//   left out.
// Lengths in m and areas in m², "0.00".
DataNode CepheliAlanData(db::Database& database, std::int64_t profile_id, const std::vector<std::string>& blocks);

// x rounded to three decimals, halves to even, written "0.000".
std::string Format3(double x);
// x rounded to two decimals, halves to even, written "0.00".
std::string Format2(double x);

}  // namespace kroki::reports
