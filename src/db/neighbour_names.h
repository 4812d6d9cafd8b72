// The neighbour-name list (tblListeKomsuAd): the name of a neighbour area
// as the drawing shows it and the name a sketch prints for it. A name may
// be listed more than once; rows keep the order in which they were added.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "db/database.h"

namespace kroki::db {

struct NeighbourName {
  std::string name;         // KOMSU_ADI
  std::string report_name;  // KOMSU_RAPOR_ADI

  bool operator==(const NeighbourName&) const = default;
};

// The rows in their order.
std::vector<NeighbourName> LoadNeighbourNames(Database& database);

// Replaces every row by names, in their order, in one transaction: when an
// insert fails nothing changes, and the DbError names the failing entry
// (its place in names, counted from 1).
void ReplaceNeighbourNames(Database& database, const std::vector<NeighbourName>& names);

// Deletes every row; returns how many there were.
int ClearNeighbourNames(Database& database);

// The report name of a neighbour name: that of the first row (in row
// order) listing the name with a non-empty report name; none otherwise.
std::optional<std::string> ReportNameOf(Database& database, const std::string& name);

// The statement ReportNameOf runs, for a caller that looks up many names:
// bind the name as ?1; its first row, if any, holds the report name.
Statement PrepareReportNameLookup(Database& database);

}  // namespace kroki::db
