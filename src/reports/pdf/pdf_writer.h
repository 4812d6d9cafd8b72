// Reports as PDF files, painted through Qt.
#pragma once

#include <cstddef>
#include <string>

#include "reports/layout.h"

class QPainter;

namespace kroki::reports::pdf {

// Writes the laid-out document to path in one save: every page at its
// paper size, text in the drawing font (DejaVu Sans), table cells framed
// with their text inset by 1 mm and cut with "…" where it does not fit.
// Throws host::FileError.
void WritePdf(const std::string& path, const PagedDocument& document);

// Device units per inch of PaintPage: a painter whose device has another
// resolution is scaled by its resolution / kPaintResolution first.
inline constexpr int kPaintResolution = 1200;

// Paints page index of the document as the PDF writer does, with the
// paper's top left corner at the painter's origin (a print preview shows
// the same pages as the files).
void PaintPage(QPainter& painter, const PagedDocument& document, std::size_t index);

// The document painted as PDF bytes, for a preview or a test.
std::string PdfBytes(const PagedDocument& document, const std::string& title);

}  // namespace kroki::reports::pdf
