// Lists sent to a spreadsheet ("Excele Gönder"): Excel 97-2003 workbooks
// (.xls, BIFF8 in a compound document) that Excel, LibreOffice and the
// usual readers open.
#pragma once

#include <string>
#include <vector>

#include "reports/spreadsheet.h"

namespace kroki::reports {

// The sheets as they can be written:
// - a name loses the characters a sheet name may not hold ([]:*?/\ become
//   "_", as does an apostrophe at either end), is cut to 31 characters
//   and, when empty, becomes "Sayfa" + its position (from 1);
// - a sheet with more rows than one worksheet holds (65,536 with the
//   captions' row) goes on over further sheets named NAME + " (2)",
//   " (3)" .., each with the captions again;
// - names equal to an earlier one (Excel compares without case) get
//   " (2)", " (3)" .. until they are unique;
// - no sheets give one empty sheet "Sayfa1".
// Throws ReportError naming the sheet when it has more than 256 columns.
std::vector<Sheet> PrepareSheets(const std::vector<Sheet>& sheets);

// Writes sheets (prepared as above) to path as an .xls workbook, in one
// save: when writing fails the file that was there stays as it was.
// Throws ReportError (too many columns) or host::FileError.
void WriteXls(const std::string& path, const std::vector<Sheet>& sheets);

// path with ".xls" appended unless it already ends so, in any case
// ("liste" → "liste.xls"; "LISTE.XLS" stays).
std::string WithXlsExtension(const std::string& path);

}  // namespace kroki::reports
