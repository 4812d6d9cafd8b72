// Rendering of a drawing to PNG, SVG and PDF with Qt.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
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
// leaves the file at path as it was; returns what it wrote. Throws
// host::FileError naming the file for an unknown extension, bad options or
// a file that cannot be written. Needs a QGuiApplication for text and makes
// one when there is none (see EnsureGuiApplication).
std::string RenderDrawing(const Document& document, const std::string& path, const RenderOptions& options = {});

// One PDF with a page per drawing file, in the order given (each read,
// drawn and dropped in turn, so a long book holds one drawing at a time);
// every page shows its drawing as RenderDrawing would. Saved through
// host::AtomicFile. Throws host::FileError naming the file that failed.
void RenderPdfBook(const std::vector<std::string>& drawings, const std::string& path,
                   const RenderOptions& options = {});

// A book drawn while its pages come: one PDF with a page per drawing, in
// the order they are added, each drawn on a thread of the book's own as
// soon as it is added (a drawing given with its document is drawn from
// memory as long as few wait; beyond them it is read from its file, so
// that a long book holds few drawings at a time). Every page shows its
// drawing as RenderDrawing would. Make it on the program's main thread
// (as a RenderQueue); a book not finished writes nothing.
//
// When the pages are rendered to PDFs of their own anyway, the book can be
// put together from those instead (from_page_pdfs): each page's PDF is
// handed over through Supply, and the book takes its page over as it
// stands (see PdfPages) rather than drawing and compressing it once more.
// A page whose PDF does not come (its render failed, or none was made by
// the time the book is finished) is drawn by the book into a PDF of its
// own and taken over the same way.
class PdfBook {
 public:
  // Throws host::FileError for a path that is no .pdf or a bad page size.
  PdfBook(std::string path, RenderOptions options = {}, bool from_page_pdfs = false);
  ~PdfBook();
  PdfBook(const PdfBook&) = delete;
  PdfBook& operator=(const PdfBook&) = delete;

  // The next page: the drawing file, and the document it holds, which
  // nothing may change any more (none: read from the file).
  void Add(std::string drawing, std::shared_ptr<const Document> document = nullptr);
  // The one-page PDF of drawing's page, rendered with the book's options
  // (empty: it could not be made), before or after the drawing is added;
  // any thread. Ignored unless the book is made from_page_pdfs.
  void Supply(const std::string& drawing, std::string pdf);
  // Waits for the pages and saves the book through host::AtomicFile;
  // returns its pages. A book without pages is not written. Throws
  // host::FileError naming the file that failed.
  int Finish();

 private:
  struct Page {
    std::string drawing;
    std::shared_ptr<const Document> document;
  };
  static constexpr std::size_t kHeldDocuments = 16;
  void Draw();
  // The next page to take, once it can be taken; none when the book is
  // closing and every page is taken. For a book from_page_pdfs, pdf gets
  // the page's PDF when it has come (empty: the book draws it).
  std::optional<Page> Next(std::string* pdf);

  std::string path_;
  RenderOptions options_;
  bool from_page_pdfs_ = false;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Page> pages_;
  std::size_t held_ = 0;
  // The PDFs supplied and not yet taken, by drawing (a drawing may come
  // twice).
  std::map<std::string, std::deque<std::string>> supplied_;
  bool closing_ = false;
  // The book thread's: what it drew, how many pages, what failed.
  std::string bytes_;
  int pages_drawn_ = 0;
  std::exception_ptr error_;
  std::thread thread_;
};

}  // namespace kroki::cadhost::render
