// Views of SQLite-based sources (GeoPackage, SpatiaLite) that recurse.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class GDALDataset;

namespace kroki::gis::gdal {

// The name of the first common table expression of a query that reads
// itself (WITH [RECURSIVE] name AS (... FROM name ...)), or none. SQLite
// takes such an expression as recursive with or without the word
// RECURSIVE, and that word alone makes none recursive. Names compare as
// SQLite compares them: quoted or not, ASCII letters in either case.
std::optional<std::string> RecursiveExpression(std::string_view sql);

// Throws GisError naming the file and the view when a GeoPackage or SQLite
// source holds a view with a recursive query: reading it may never end (a
// recursion without a limit grows until the memory runs out), so the file
// is refused before any of it is read. Other sources pass.
void RefuseRecursiveViews(const std::string& path, GDALDataset& dataset);

}  // namespace kroki::gis::gdal
