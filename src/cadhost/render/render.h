// Rendering of a drawing to PNG, SVG and PDF with Qt.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cadhost/document.h"
#include "host/world_type.h"

namespace kroki::cadhost::render {

struct RenderOptions {
  // The part of the drawing to show, exactly (the page keeps the window's
  // proportions). None or a null box: the whole drawing, with a margin of
  // margin_fraction of its larger side all round; an empty drawing gives a
  // blank page of A3 landscape proportions.
  std::optional<host::HostWorldType> window;
  double margin_fraction = 0.03;
  // Raster size of the longer side of a PNG, in pixels.
  int png_pixels = 2000;
  // Page width in millimetres (A3 landscape by default); the height follows
  // the window's proportions. It sets the paper scale of line widths and
  // point marks in every format, PNG included (which is this page at
  // png_pixels).
  double page_width_mm = 420.0;
};

// Renders the document into path; the format follows the extension (.png,
// .svg or .pdf, in any case): PNG on a white background, SVG and PDF as
// vectors with the texts as text (the PDF embeds the font). The image is
// made in memory and saved through host::AtomicFile, so a render that fails
// leaves the file at path as it was. Throws host::FileError naming the file
// for an unknown extension, bad options or a file that cannot be written.
// Needs a QGuiApplication for text and makes one when there is none (see
// EnsureGuiApplication).
void RenderDrawing(const Document& document, const std::string& path, const RenderOptions& options = {});

// One PDF with a page per drawing file, in the order given (each read,
// drawn and dropped in turn, so a long book holds one drawing at a time);
// every page shows its drawing as RenderDrawing would. Saved through
// host::AtomicFile. Throws host::FileError naming the file that failed.
void RenderPdfBook(const std::vector<std::string>& drawings, const std::string& path,
                   const RenderOptions& options = {});

}  // namespace kroki::cadhost::render
