// The encoding of a DXF file's text, told by its own HEADER section, for
// GDAL's DXF driver. The driver goes by $DWGCODEPAGE alone, but drawings
// of R2007 and later ($ACADVER AC1021 and above) are UTF-8 whatever their
// $DWGCODEPAGE says, and most CAD programs leave ANSI_1252 there: their
// Turkish letters came out as "HAZÄ°NE".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kroki::gis::gdal {

struct DxfEncoding {
  std::string name;    // as GDAL's DXF_ENCODING takes it: "UTF-8", "CP1254", "CP857"
  std::string reason;  // for the report: "AC1032: R2007 or later"
};

// The encoding of the texts of the ASCII DXF at path: UTF-8 for $ACADVER
// AC1021 and later, else the code page $DWGCODEPAGE names (ANSI_nnnn as
// CPnnnn, DOSnnn as CPnnn). Only the start of the file is read, up to the
// end of the HEADER section and never more than a bounded number of bytes.
// Nullopt when the file is no ASCII DXF that begins with a HEADER section,
// or when the header tells nothing we know: GDAL then keeps its own choice.
// Never throws for an unreadable file (GDAL reports that when it opens it).
std::optional<DxfEncoding> DetectDxfEncoding(const std::string& path);

// A text of a DXF as GDAL gives it, with its \U+XXXX escapes (either case
// of hex digits; a surrogate pair of escapes is one character) as the
// characters they stand for. Files before R2007 write so what their code
// page lacks ("HAZ\U+0130NE" in an ANSI_1252 file), and GDAL decodes them
// in MTEXT only, not in TEXT nor in layer names. A lone surrogate becomes
// U+FFFD.
std::string DecodeDxfEscapes(std::string_view text);

}  // namespace kroki::gis::gdal
