// The workbook stream of an Excel 97-2003 file (BIFF8 records).
#pragma once

#include <string>
#include <vector>

#include "reports/spreadsheet.h"

namespace kroki::reports {

// The most rows and columns one BIFF8 worksheet holds.
inline constexpr std::size_t kMaxSheetRows = 65536;
inline constexpr std::size_t kMaxSheetColumns = 256;
// The longest sheet name, in UTF-16 code units.
inline constexpr std::size_t kMaxSheetNameUnits = 31;
// The longest text a cell holds, in UTF-16 code units; longer texts are
// cut there, as Excel does when one is typed or pasted.
inline constexpr std::size_t kMaxCellTextUnits = 32767;

// The records of a workbook holding sheets, in their order: the workbook
// globals (fonts, cell formats, the sheet list and the shared string table
// that every text cell refers to, with CONTINUE records where it outgrows
// one record) and one worksheet per sheet, the captions in bold in the
// first row. Text goes as UTF-16; an invalid UTF-8 byte becomes U+FFFD.
// Empty cells, empty texts and numbers that are not finite are left blank.
//
// The sheets must already fit (names unique, valid and at most 31 units
// long, at most 65536 rows with the captions and 256 columns, at least one
// sheet); PrepareSheets in xls_writer.h makes them so.
std::string WorkbookStream(const std::vector<Sheet>& sheets);

// UTF-16 code units of a UTF-8 text, as the workbook stores them.
std::u16string Utf16(const std::string& text);

}  // namespace kroki::reports
