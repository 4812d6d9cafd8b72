/*
 * Turns drawings into PNG, SVG or PDF bytes held in memory, which reach the disk only after the
 * painting has succeeded. RenderDrawing picks a renderer by file extension; each renderer maps the
 * window from WindowOf onto its page with a PageFrame and lets PaintDocument draw through it.
 * RenderPdfPages pulls documents from a callback until it gets none, and serves single PDFs, books
 * made from files and PdfBook alike. PdfBook feeds that loop, or a PdfPages, from a queue on its
 * own thread: mutex_ guards the queue, while the results are read by Finish only after the join.
 */
#include "cadhost/render/render.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QSvgGenerator>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "cadhost/files.h"
#include "cadhost/render/gui_application.h"
#include "cadhost/render/painter.h"
#include "cadhost/render/pdf_pages.h"
#include "host/atomic_file.h"
#include "host/errors.h"
#include "host/numbers.h"

namespace kroki::cadhost::render {

namespace {

// Resolution of PDF pages, dots per inch: fine enough that coordinates
// rounded by the writer stay far below a line width.
constexpr int kPdfResolution = 1200;
// SVG user units per millimetre of paper, and the resolution that makes
// them the SVG's pixels, so that its size in millimetres comes out exact
// to a tenth.
constexpr double kSvgUnitsPerMm = 10.0;
// 254 dots per inch over 25.4 mm per inch gives 10 pixels per millimetre, the same as
// kSvgUnitsPerMm, so the two must change together.
constexpr int kSvgResolution = 254;
// Proportions (height over width) of the blank page of an empty drawing.
constexpr double kA3Landscape = 297.0 / 420.0;

enum class Format { kPng, kSvg, kPdf };

Format FormatOf(const std::string& path) {
  // The extension keeps its dot and is lowered first, so "plan.PDF" is a PDF; a path without an
  // extension gives an empty one and throws.
  const std::string extension = host::AsciiLower(std::filesystem::path(path).extension().string());
  if (extension == ".png") return Format::kPng;
  if (extension == ".svg") return Format::kSvg;
  if (extension == ".pdf") return Format::kPdf;
  throw host::FileError("cannot render " + path + ": unknown image format \"" + extension +
                        "\" (use .png, .svg or .pdf)");
}

// The window shown: the one asked for, else the drawing's extent with a
// margin. A flat box (a single horizontal line) gets some height, so that
// the page has proportions.
host::HostWorldType WindowOf(const Document& document, const RenderOptions& options) {
  host::HostWorldType window;
  if (options.window && !options.window->IsNull()) {
    window = *options.window;
  } else {
    window = document.Extent();
    // An empty drawing returns here, before the margin and the flat-box step below.
    if (window.IsNull()) return host::HostWorldType(host::HostCoord(0.0, 0.0), host::HostCoord(kA3Landscape, 1.0));
    // With the default fraction of 0.03, an extent of 200 by 100 gets 6 on every side and becomes
    // 212 by 112. A negative fraction counts as no margin.
    double margin = std::max(window.Width(), window.Height()) * std::max(options.margin_fraction, 0.0);
    window.Grow(margin, margin);
  }
  double larger = std::max(window.Width(), window.Height());
  // The shorter side is raised to a thousandth of the longer: a window 500 wide and 0 high becomes
  // 0.5 high, grown equally above and below. A single point becomes 1 by 1. The renderers divide
  // by the width and derive the page from the proportions, so neither side may stay zero.
  double least = larger > 0.0 ? larger * 1e-3 : 1.0;
  window.Grow(window.Width() < least ? (least - window.Width()) / 2.0 : 0.0,
              window.Height() < least ? (least - window.Height()) / 2.0 : 0.0);
  return window;
}

// The renderers paint into memory; the bytes are saved by RenderDrawing,
// whose writes are checked (Qt's file devices do not report a full disk to
// the painter).
QByteArray RenderPng(const Document& document, const std::string& path, const host::HostWorldType& window,
                     const RenderOptions& options) {
  // The longer side gets png_pixels and the other follows the window: at 2000 pixels, a window of
  // 420 by 297 gives 2000 by 1414, and one twice as high as wide gives 1000 by 2000.
  double ratio = window.Height() / window.Width();
  int width = options.png_pixels;
  int height = options.png_pixels;
  if (ratio <= 1.0) {
    height = std::max(1, static_cast<int>(std::lround(options.png_pixels * ratio)));
  } else {
    width = std::max(1, static_cast<int>(std::lround(options.png_pixels / ratio)));
  }
  QImage image(width, height, QImage::Format_RGB32);
  // QImage reports a size it cannot allocate by being null, not by throwing.
  if (image.isNull()) throw host::FileError("cannot render " + path + ": the image is too large");
  // Pixels per millimetre of paper, for example 2000 / 420 = 4.76, stored in the file as 4762 dots
  // per metre. The frame gets the same scale, so line widths match the page width whatever the
  // pixel count.
  double units_per_mm = width / options.page_width_mm;
  image.setDotsPerMeterX(static_cast<int>(std::lround(units_per_mm * 1000.0)));
  image.setDotsPerMeterY(static_cast<int>(std::lround(units_per_mm * 1000.0)));
  image.fill(Qt::white);
  PageFrame frame(window, width, height, units_per_mm);
  frame.SetMinLineWidth(1.0);
  {
    // The inner scope ends the painter before the image is encoded.
    QPainter painter(&image);
    PaintDocument(document, painter, frame);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) throw host::FileError("cannot render " + path + ": the image cannot be encoded");
  return bytes;
}

QByteArray RenderSvg(const Document& document, const std::string& path, const host::HostWorldType& window,
                     const RenderOptions& options) {
  double width_mm = options.page_width_mm;
  double height_mm = width_mm * window.Height() / window.Width();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setResolution(kSvgResolution);
  // A page 420 mm wide comes out as 420 / 25.4 * 254 = 4200 pixels. The pixel size is rounded to
  // whole numbers and kept at 1 or more, while the view box below keeps the fractions.
  generator.setSize(QSize(std::max(1, static_cast<int>(std::lround(width_mm / 25.4 * kSvgResolution))),
                          std::max(1, static_cast<int>(std::lround(height_mm / 25.4 * kSvgResolution)))));
  generator.setViewBox(QRectF(0.0, 0.0, width_mm * kSvgUnitsPerMm, height_mm * kSvgUnitsPerMm));
  generator.setTitle(QFileInfo(QString::fromStdString(path)).completeBaseName());
  generator.setDescription(QStringLiteral("Drawing rendered by kroki"));
  // The frame works in the units of the view box, not in the rounded pixel size, so the drawing
  // fills the view box exactly.
  PageFrame frame(window, width_mm * kSvgUnitsPerMm, height_mm * kSvgUnitsPerMm, kSvgUnitsPerMm);
  QPainter painter;
  if (!painter.begin(&generator)) throw host::FileError("cannot render " + path + ": the painter cannot start");
  PaintDocument(document, painter, frame);
  // The generator completes the SVG when painting ends, so the bytes may be returned only after
  // this call.
  if (!painter.end()) throw host::FileError("cannot render " + path + ": the painter cannot finish");
  return bytes;
}

// The page layout of a window at page_width_mm wide, the height following
// the window's proportions.
QPageLayout PdfPageLayout(const host::HostWorldType& window, double width_mm) {
  // A window of 200 by 100 on a page 420 mm wide gives a height of 210 mm. ExactMatch keeps a size
  // that is merely close to a standard format from being taken for that format, and the zero
  // margins make the whole page paintable.
  double height_mm = width_mm * window.Height() / window.Width();
  QPageSize page_size(QSizeF(width_mm, height_mm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
  return QPageLayout(page_size, QPageLayout::Portrait, QMarginsF(0.0, 0.0, 0.0, 0.0), QPageLayout::Millimeter);
}

// A PDF of pages, one per document that page(i) gives for i = 0, 1, ...
// until it gives none, each showing its own window; pages counts them.
QByteArray RenderPdfPages(const std::function<std::shared_ptr<const Document>(int)>& page, const std::string& path,
                          const RenderOptions& options, int* pages = nullptr) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Painter and writer are done with the buffer before its bytes are
  // returned.
  {
    QPdfWriter writer(&buffer);
    writer.setResolution(kPdfResolution);
    writer.setCreator(QStringLiteral("kroki"));
    writer.setTitle(QFileInfo(QString::fromStdString(path)).completeBaseName());
    PaintDetail detail;
    detail.font_family = PdfFontFamily();
    QPainter painter;
    for (int i = 0;; ++i) {
      // Holding the pointer here keeps the document alive while its page is drawn; it is released
      // before the next one is asked for.
      const std::shared_ptr<const Document> document = page(i);
      if (!document) break;
      if (pages != nullptr) *pages = i + 1;
      const host::HostWorldType window = WindowOf(*document, options);
      // Qt applies a page layout to the page started next, so it is set before begin for the first
      // page and before newPage for the later ones. That order lets each page have its own height.
      if (!writer.setPageLayout(PdfPageLayout(window, options.page_width_mm))) {
        throw host::FileError("cannot render " + path + ": the page size is not usable");
      }
      // The painter starts only once there is a first document, so a callback that gives none
      // leaves it inactive, which is why the end below asks isActive first.
      if (i == 0) {
        if (!painter.begin(&writer)) throw host::FileError("cannot render " + path + ": the painter cannot start");
      } else if (!writer.newPage()) {
        throw host::FileError("cannot render " + path + ": page " + std::to_string(i + 1) + " cannot be started");
      }
      // The page size is kept in whole points, so the device may differ
      // from the size asked for by a fraction of a millimetre; the frame
      // takes the device as it is.
      double device_width = writer.width();
      // Dots per millimetre come from the real device width, about 1200 / 25.4 = 47.2, so the
      // scale absorbs the rounding of the page size.
      double device_height = writer.height();
      PageFrame frame(window, device_width, device_height, device_width / options.page_width_mm);
      PaintDocument(*document, painter, frame, detail);
    }
    if (painter.isActive() && !painter.end()) {
      throw host::FileError("cannot render " + path + ": the painter cannot finish");
    }
  }
  return bytes;
}

// Takes no window, unlike the other two renderers, because RenderPdfPages works it out for each
// page from the same options.
QByteArray RenderPdf(const Document& document, const std::string& path, const RenderOptions& options) {
  // The one page borrows the document (a pointer that owns nothing).
  return RenderPdfPages(
      [&](int i) { return i == 0 ? std::shared_ptr<const Document>(std::shared_ptr<void>(), &document) : nullptr; },
      path, options);
}

}  // namespace

std::string RenderDrawing(const Document& document, const std::string& path, const RenderOptions& options) {
  Format format = FormatOf(path);
  // Written as a negated comparison so that a width that is not a number is refused too.
  if (options.png_pixels < 1 || !(options.page_width_mm > 0.0)) {
    throw host::FileError("cannot render " + path + ": the image size must be positive");
  }
  host::HostWorldType window = WindowOf(document, options);
  // Must come before any renderer, as painting text needs the application.
  EnsureGuiApplication();
  try {
    QByteArray bytes;
    switch (format) {
      case Format::kPng:
        bytes = RenderPng(document, path, window, options);
        break;
      case Format::kSvg:
        bytes = RenderSvg(document, path, window, options);
        break;
      case Format::kPdf:
        bytes = RenderPdf(document, path, options);
        break;
    }
    std::string written(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // The same bytes are saved and returned, so a caller can pass them on without reading the file
    // back.
    host::WriteFileAtomically(path, written);
    return written;
  } catch (const host::FileError&) {
    // A FileError already names its file and goes on unchanged; other host errors get the path put
    // in front.
    throw;
  } catch (const host::HostError& error) {
    throw host::FileError("cannot render " + path + ": " + error.what());
  }
}

void RenderPdfBook(const std::vector<std::string>& drawings, const std::string& path, const RenderOptions& options) {
  if (FormatOf(path) != Format::kPdf) throw host::FileError("cannot render " + path + ": a book is a .pdf file");
  if (drawings.empty()) throw host::FileError("cannot render " + path + ": there are no pages");
  if (!(options.page_width_mm > 0.0))
    throw host::FileError("cannot render " + path + ": the page size must be positive");
  EnsureGuiApplication();
  try {
    const QByteArray bytes = RenderPdfPages(
        [&](int i) -> std::shared_ptr<const Document> {
          // Giving no document past the last drawing is what ends the loop in RenderPdfPages.
          if (static_cast<std::size_t>(i) >= drawings.size()) return nullptr;
          return ReadDrawing(drawings[static_cast<std::size_t>(i)]);
        },
        path, options);
    // Reached only when every page has been drawn, so one unreadable drawing leaves an earlier
    // book at path untouched.
    host::WriteFileAtomically(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  } catch (const host::FileError&) {
    throw;
  } catch (const host::HostError& error) {
    throw host::FileError("cannot render " + path + ": " + error.what());
  }
}

PdfBook::PdfBook(std::string path, RenderOptions options, bool from_page_pdfs)
    : path_(std::move(path)), options_(std::move(options)), from_page_pdfs_(from_page_pdfs) {
  if (FormatOf(path_) != Format::kPdf) throw host::FileError("cannot render " + path_ + ": a book is a .pdf file");
  if (!(options_.page_width_mm > 0.0)) {
    throw host::FileError("cannot render " + path_ + ": the page size must be positive");
  }
  // The application and the fonts, made here on the calling thread.
  PdfFontFamily();
  // Started last, after the checks that can throw and once the members Draw uses are set up.
  thread_ = std::thread([this] { Draw(); });
}

// Pages still queued are drawn before the join returns, so dropping an unfinished book can take as
// long as finishing it. After Finish the thread is already joined and nothing is left to wait for.
PdfBook::~PdfBook() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  ready_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void PdfBook::Add(std::string drawing, std::shared_ptr<const Document> document) {
  {
    std::lock_guard lock(mutex_);
    // Set by Finish, but also by Draw after a failure, so callers may go on adding without
    // noticing; the error comes out in Finish.
    if (closing_) return;
    // With 16 documents waiting, the next one is let go and its page is read from the drawing file
    // when its turn comes.
    if (document && held_ >= kHeldDocuments) document.reset();
    if (document) ++held_;
    pages_.push_back({std::move(drawing), std::move(document)});
  }
  ready_.notify_one();
}

void PdfBook::Supply(const std::string& drawing, std::string pdf) {
  if (!from_page_pdfs_) return;
  {
    std::lock_guard lock(mutex_);
    // An empty PDF is queued as well: it tells Next that the wait is over and makes Draw render
    // the page itself. When a drawing comes twice, its PDFs are used in the order supplied.
    supplied_[drawing].push_back(std::move(pdf));
  }
  ready_.notify_one();
}

int PdfBook::Finish() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  ready_.notify_all();
  if (thread_.joinable()) thread_.join();
  // The join above makes the book thread's results visible here, so they are read without the
  // lock.
  if (error_) std::rethrow_exception(error_);
  if (pages_drawn_ > 0) {
    host::WriteFileAtomically(path_, bytes_);
  }
  return pages_drawn_;
}

std::optional<PdfBook::Page> PdfBook::Next(std::string* pdf) {
  std::unique_lock lock(mutex_);
  // Only the front page counts, which keeps the book in the order of adding: with A and B queued,
  // a PDF for B alone wakes nothing until A's has come or the book is closing.
  ready_.wait(lock, [&] {
    if (pages_.empty()) return closing_;
    // A page of a book from the pages' PDFs waits for its PDF until the
    // book is finished.
    return !from_page_pdfs_ || closing_ || supplied_.count(pages_.front().drawing) > 0;
  });
  if (pages_.empty()) return std::nullopt;
  Page page = std::move(pages_.front());
  pages_.pop_front();
  if (page.document) --held_;
  if (const auto it = supplied_.find(page.drawing); it != supplied_.end()) {
    *pdf = std::move(it->second.front());
    it->second.pop_front();
    // An entry is removed with its last PDF, so a key in supplied_ means that at least one is
    // waiting; the predicate above and the front() call rely on this.
    if (it->second.empty()) supplied_.erase(it);
  }
  return page;
}

void PdfBook::Draw() {
  try {
    if (from_page_pdfs_) {
      PdfPages book(QFileInfo(QString::fromStdString(path_)).completeBaseName().toStdString());
      std::string pdf;
      while (std::optional<Page> page = Next(&pdf)) {
        if (pdf.empty()) {
          const std::shared_ptr<const Document> document =
              page->document ? page->document : std::shared_ptr<const Document>(ReadDrawing(page->drawing));
          const QByteArray drawn = RenderPdf(*document, path_, options_);
          pdf.assign(drawn.constData(), static_cast<std::size_t>(drawn.size()));
        }
        book.Append(pdf, page->drawing);
        // Next leaves pdf alone when none has come, so without this the previous page's PDF would
        // be appended again.
        pdf.clear();
      }
      pages_drawn_ = book.Pages();
      if (pages_drawn_ > 0) bytes_ = book.Finish();
    } else {
      // Supply stores nothing for this kind of book, so Next leaves this string empty.
      std::string unused;
      const QByteArray bytes = RenderPdfPages(
          [&](int) -> std::shared_ptr<const Document> {
            std::optional<Page> page = Next(&unused);
            if (!page) return nullptr;
            if (page->document) return page->document;
            return ReadDrawing(page->drawing);
          },
          path_, options_, &pages_drawn_);
      bytes_.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
  } catch (const host::FileError&) {
    // An exception leaving the thread's function would end the program, so it is kept here for
    // Finish to rethrow on the caller's thread.
    error_ = std::current_exception();
  } catch (const std::exception& error) {
    error_ = std::make_exception_ptr(host::FileError("cannot render " + path_ + ": " + error.what()));
  }
  if (error_) {
    // Nothing more is drawn; what comes is dropped.
    std::lock_guard lock(mutex_);
    closing_ = true;
    pages_.clear();
    supplied_.clear();
    held_ = 0;
  }
}

}  // namespace kroki::cadhost::render
