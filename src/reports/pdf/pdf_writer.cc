/*
 * Paints laid-out pages with QPainter and collects them as a PDF. Positions are kept in
 * millimetres from the paper's corner and converted to device units only when something is drawn.
 * PaintPage draws a single page on a painter it is given, PdfBytes calls it for each page on a PDF
 * device in memory, and WritePdf saves the finished bytes. Block heights come from BlockHeight,
 * the same measure that broke the pages, so the painted blocks end where the layout expected.
 */
#include "reports/pdf/pdf_writer.h"

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <filesystem>
#include <variant>

#include "cadhost/render/gui_application.h"
#include "host/atomic_file.h"
#include "host/errors.h"

namespace kroki::reports::pdf {
namespace {

constexpr int kResolution = kPaintResolution;  // dots per inch
constexpr double kCellInsetMm = 1.0;
constexpr double kBorderMm = 0.2;

class PagePainter {
 public:
  // Only references are kept, so the painter and the page setup must outlive this object.
  PagePainter(QPainter& painter, const PageSetup& page) : painter_(painter), page_(page) {}

  // An inch is 25.4 mm, so at 1200 units per inch one millimetre is about 47.2 units.
  double Px(double mm) const { return mm * kResolution / 25.4; }

  // Paints blocks from top (mm from the paper's top); returns the bottom.
  double Blocks(const std::vector<Block>& blocks, double top) {
    for (const Block& block : blocks) {
      if (const Paragraph* p = std::get_if<Paragraph>(&block)) {
        Text(p->text, page_.left_mm, top + p->before_mm, page_.ContentWidth(), LineHeight(p->size_pt), p->size_pt,
             p->bold, p->align);
      } else {
        TableAt(std::get<Table>(block), top);
      }
      top += BlockHeight(block);
    }
    return top;
  }

 private:
  void Text(const std::string& text, double x, double y, double width, double height, double size_pt, bool bold,
            Align align) {
    QFont font(QString::fromStdString(cadhost::render::DrawingFontFamily()));
    font.setPointSizeF(size_pt);
    font.setBold(bold);
    painter_.setFont(font);
    const QRectF box(Px(x), Px(y), Px(width), Px(height));
    // The text is measured with the painter's device, because the box width is in that device's
    // units. Metrics for a screen would cut it at the wrong place.
    const QString elided =
        QFontMetricsF(font, painter_.device()).elidedText(QString::fromStdString(text), Qt::ElideRight, box.width());
    const int flags = Qt::AlignVCenter | (align == Align::kCenter  ? Qt::AlignHCenter
                                          : align == Align::kRight ? Qt::AlignRight
                                                                   : Qt::AlignLeft);
    painter_.drawText(box, flags, elided);
  }

  // Paints one line of a table, either the captions or a row. Cells and columns share one index,
  // so a row must have a cell for each column, spacers included.
  void Row(const Table& table, const std::vector<std::string>& cells, double top, bool caption) {
    double x = page_.left_mm;
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      const Column& column = table.columns[c];
      // A spacer draws nothing but still moves x on, which produces the gap between two bands.
      if (!column.spacer) {
        if (table.borders) painter_.drawRect(QRectF(Px(x), Px(top), Px(column.width), Px(table.row_height_mm)));
        const std::string& text = caption ? column.caption : cells[c];
        if (!text.empty()) {
          // The inset applies on both sides, so a column of 30 mm leaves 28 mm for text.
          Text(text, x + kCellInsetMm, top, column.width - 2 * kCellInsetMm, table.row_height_mm, table.size_pt,
               caption, caption ? Align::kCenter : column.align);
        }
      }
      x += column.width;
    }
  }

  void TableAt(const Table& table, double top) {
    if (table.captions) {
      // The empty cell list is never read here, since a caption row takes its text from the
      // columns.
      Row(table, {}, top, true);
      top += table.row_height_mm;
    }
    for (const auto& row : table.rows) {
      Row(table, row, top, false);
      top += table.row_height_mm;
    }
  }

  QPainter& painter_;
  const PageSetup& page_;
};

double Height(const std::vector<Block>& blocks) {
  double height = 0;
  for (const Block& block : blocks) height += BlockHeight(block);
  return height;
}

}  // namespace

void PaintPage(QPainter& painter, const PagedDocument& document, std::size_t index) {
  const PageSetup& page = document.page;
  // An index past the last page throws std::out_of_range.
  const Page& p = document.pages.at(index);
  QPen pen(Qt::black);
  // The pen width is in device units: 0.2 mm is about 9.4 of them.
  pen.setWidthF(kBorderMm * kResolution / 25.4);
  painter.setPen(pen);
  // Cell frames are drawn as rectangles, and a brush left set by the caller would fill them.
  painter.setBrush(Qt::NoBrush);
  PagePainter paint(painter, page);
  // The inner call paints the header and returns its bottom edge, where the body starts.
  paint.Blocks(p.body, paint.Blocks(p.header, page.top_mm));
  // The footer is anchored to the bottom margin. On A4 with a margin of 10 mm, a footer 15 mm high
  // starts at 297 - 10 - 15 = 272 mm.
  paint.Blocks(p.footer, page.height_mm - page.bottom_mm - Height(p.footer));
}

std::string PdfBytes(const PagedDocument& document, const std::string& title) {
  // Qt needs an application object before fonts can be used.
  cadhost::render::EnsureGuiApplication();
  QByteArray bytes;
  {
    // The inner scope destroys the writer and then the buffer before the bytes are read.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // Must match the factor in Px and be set before painting begins, or everything would come out
    // at the wrong scale.
    writer.setResolution(kResolution);
    writer.setCreator(QStringLiteral("kroki"));
    writer.setTitle(QString::fromStdString(title));
    const PageSetup& page = document.page;
    // The margins are zero because the painted positions already include them. Portrait takes
    // width and height as given, without swapping them.
    const QPageLayout layout(QPageSize(QSizeF(page.width_mm, page.height_mm), QPageSize::Millimeter),
                             QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    if (!writer.setPageLayout(layout)) throw host::FileError("cannot write " + title + ": the page size is not usable");
    QPainter painter;
    if (!painter.begin(&writer)) throw host::FileError("cannot write " + title + ": the painter cannot start");
    // No pages: one blank page, as a PDF needs one.
    for (std::size_t i = 0; i < document.pages.size(); ++i) {
      // Starting the painter already opens the first page, so only later ones need a call.
      if (i > 0 && !writer.newPage()) throw host::FileError("cannot write " + title + ": a page cannot be started");
      PaintPage(painter, document, i);
    }
    // Ended explicitly because the painter's destructor could not report a failure.
    if (!painter.end()) throw host::FileError("cannot write " + title + ": the painter cannot finish");
  }
  // The size is passed along because PDF data may contain zero bytes, at which a plain C string
  // would end.
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void WritePdf(const std::string& path, const PagedDocument& document) {
  const std::string title = std::filesystem::path(path).stem().string();
  // The PDF is complete in memory before the path is touched, so an error while painting leaves an
  // existing file as it was.
  host::WriteFileAtomically(path, PdfBytes(document, title));
}

}  // namespace kroki::reports::pdf
