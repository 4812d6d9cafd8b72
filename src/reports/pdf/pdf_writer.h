// Reports as PDF files, painted through Qt.
#pragma once

#include <string>

#include "reports/layout.h"

namespace kroki::reports::pdf {

// Writes the laid-out document to path in one save: every page at its
// paper size, text in the drawing font (DejaVu Sans), table cells framed
// with their text inset by 1 mm and cut with "…" where it does not fit.
// Throws host::FileError.
void WritePdf(const std::string& path, const PagedDocument& document);

// The document painted as PDF bytes, for a preview or a test.
std::string PdfBytes(const PagedDocument& document, const std::string& title);

}  // namespace kroki::reports::pdf
