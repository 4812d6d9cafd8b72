// Reports as RTF documents that word processors (LibreOffice Writer, Word)
// open with the same pages and tables as the PDF.
#pragma once

#include <string>

#include "reports/layout.h"

namespace kroki::reports {

// The RTF text of a laid-out document. Each page is a section of its own,
// started on a new page, with the page's footer as the section's footer
// and its header and body as the section's text; rows and lines have
// exact heights, so that a word processor breaks the pages where the
// layout did. Text goes as Unicode escapes with "?" for readers without
// Unicode.
std::string RtfText(const PagedDocument& document);

// Writes the document to path in one save. Throws host::FileError.
void WriteRtf(const std::string& path, const PagedDocument& document);

}  // namespace kroki::reports
