#include "cadhost/render/render.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainterPath>
#include <QRawFont>
#include <QRectF>
#include <QXmlStreamReader>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cadhost/cad_host.h"
#include "cadhost/document.h"
#include "cadhost/files.h"
#include "cadhost/render/gui_application.h"
#include "cadhost/render/painter.h"
#include "cadhost/render/pdf_font.h"
#include "cadhost/render/pdf_pages.h"
#include "cadhost/render/render_queue.h"
#include "host/errors.h"
#include "host/object.h"
#include "host/polyline.h"
#include "host/text_metrics.h"
#include "sample/generator.h"
#include "test_support.h"

namespace kroki::cadhost::render {
namespace {

using host::HostCoord;
using host::HostObject;
using host::HostPolyline;
using host::HostWorldType;

constexpr char kTurkishText[] = "Çağlayan Şişli ĞÜİÖ ığüşöç";
constexpr char kReferencePng[] = "tests/fixtures/render/small_drawing.png";
// Drawing coordinates near the origin of a real projection, so that the
// renderer is tried on large numbers.
constexpr double kNorth = 4500000.0;
constexpr double kEast = 500000.0;

HostCoord At(double east, double north) { return HostCoord(kNorth + north, kEast + east); }

HostObject Line(int layer, HostCoord a, HostCoord b, int colour = 0, double width_mm = 0.0) {
  HostObject line;
  line.SetTypeCode(host::kTypeLine);
  line.SetLayer(layer);
  line.SetPoint1(a);
  line.SetPoint2(b);
  line.SetColour(colour);
  line.SetLineWidth(width_mm);
  return line;
}

HostPolyline Ring(std::vector<HostCoord> vertices) { return HostPolyline(std::move(vertices), true); }

HostObject Text(int layer, HostCoord anchor, const std::string& value, double height, double angle) {
  HostObject text;
  text.SetTypeCode(host::kTypeText);
  text.SetLayer(layer);
  text.SetPoint1(anchor);
  text.SetText(value);
  text.SetTextHeight(height);
  text.SetTextAngle(angle);
  text.SetJustification("L");
  return text;
}

// The reference drawing: a parcel (an area with a hole) and its frontage
// lines, a building circle, an open fence line, a point, a symbol and a
// Turkish text, on layers of different colours, about 100 x 60 metres.
std::unique_ptr<Document> SmallDrawing() {
  auto document = std::make_unique<Document>();
  int parcel = document->AddLayer("PARSEL", 1);  // red
  int building = document->AddLayer("BINA", 5);  // blue
  int writing = document->AddLayer("YAZI", 7);   // black
  int points = document->AddLayer("NOKTA", 3);   // green
  int fence = document->AddLayer("DUVAR", 30);   // orange

  HostObject area;
  area.SetTypeCode(host::kTypePolyline);
  area.SetLayer(parcel);
  area.SetLineWidth(0.5);
  area.SetComplexPolygon(host::HostComplexPoly({Ring({At(5, 5), At(60, 5), At(60, 45), At(5, 45)})},
                                               {Ring({At(20, 15), At(40, 15), At(40, 30), At(20, 30)})}));
  document->Add(area);
  document->Add(Line(parcel, At(0, 0), At(100, 0)));
  document->Add(Line(parcel, At(100, 0), At(100, 60), 6));  // magenta by its own colour
  document->Add(Line(writing, At(0, 60), At(100, 60), 0, 0.35));

  HostObject circle;
  circle.SetTypeCode(host::kTypeCircle);
  circle.SetLayer(building);
  circle.SetPoint1(At(80, 25));
  circle.SetRadius(10.0);
  document->Add(circle);

  HostObject wall;
  wall.SetTypeCode(host::kTypePolyline);
  wall.SetLayer(fence);
  wall.SetLineWidth(0.7);
  wall.SetPolyline(HostPolyline({At(65, 50), At(75, 55), At(85, 50), At(95, 55)}, false));
  document->Add(wall);

  HostObject point;
  point.SetTypeCode(host::kTypePoint);
  point.SetLayer(points);
  point.SetPoint1(At(70, 10));
  point.SetName("P1");
  document->Add(point);

  HostObject symbol;
  symbol.SetTypeCode(host::kTypeSymbol);
  symbol.SetLayer(points);
  symbol.SetPoint1(At(90, 8));
  symbol.SetSymbolSize(4.0);
  symbol.SetSymbolAngle(std::numbers::pi / 4.0);
  document->Add(symbol);

  document->Add(Text(writing, At(3, 50), kTurkishText, 3.5, 0.0));
  document->Add(Text(writing, At(95, 12), "12/7", 3.0, std::numbers::pi / 2.0));
  return document;
}

QImage LoadImage(const std::string& path) {
  QImage image(QString::fromStdString(path));
  if (image.isNull()) ADD_FAILURE() << "cannot read " << path;
  return image.convertToFormat(QImage::Format_RGB32);
}

// Share of pixels whose colour differs by more than threshold in some
// channel; 1 when the sizes differ.
double DifferingShare(const QImage& a, const QImage& b, int threshold) {
  if (a.size() != b.size()) return 1.0;
  long differing = 0;
  for (int y = 0; y < a.height(); ++y) {
    const QRgb* row_a = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const QRgb* row_b = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      int d = std::max({std::abs(qRed(row_a[x]) - qRed(row_b[x])), std::abs(qGreen(row_a[x]) - qGreen(row_b[x])),
                        std::abs(qBlue(row_a[x]) - qBlue(row_b[x]))});
      if (d > threshold) ++differing;
    }
  }
  return static_cast<double>(differing) / (static_cast<double>(a.width()) * a.height());
}

// Counts pixels for which keep(colour) holds.
template <typename Keep>
long CountPixels(const QImage& image, Keep keep) {
  long count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (keep(QColor(image.pixel(x, y)))) ++count;
    }
  }
  return count;
}

bool IsInk(const QColor& c) { return c.red() < 128 && c.green() < 128 && c.blue() < 128; }
bool IsReddish(const QColor& c) { return c.red() > 150 && c.green() < 100 && c.blue() < 100; }
bool IsBluish(const QColor& c) { return c.blue() > 150 && c.red() < 100 && c.green() < 100; }
bool IsNotWhite(const QColor& c) { return c.red() < 250 || c.green() < 250 || c.blue() < 250; }

TEST(RenderDrawing, PngMatchesTheReferenceImage) {
  testing::TempDir dir;
  auto document = SmallDrawing();
  RenderOptions options;
  options.png_pixels = 400;
  std::string output = dir.File("small_drawing.png");
  RenderDrawing(*document, output, options);

  std::string reference = testing::SourcePath(kReferencePng);
  if (std::getenv("KROKI_UPDATE_REFERENCE_IMAGES") != nullptr) {
    // Refreshes the reference after a deliberate change of the drawing
    // style; look at the new image before keeping it.
    std::filesystem::copy_file(output, reference, std::filesystem::copy_options::overwrite_existing);
    GTEST_SKIP() << "wrote " << reference;
  }
  QImage rendered = LoadImage(output);
  QImage expected = LoadImage(reference);
  EXPECT_EQ(rendered.size(), expected.size());
  EXPECT_LE(DifferingShare(rendered, expected, 64), 0.01);
}

// Renders on worker threads paint what the calling thread paints, and a
// drawing that cannot be read fails alone, named in its message.
TEST(RenderQueue, RendersOnWorkersAsTheCallingThreadDoesAndReportsEachFailure) {
  testing::TempDir dir;
  const std::string drawing = dir.File("small drawing.ncz");
  WriteDrawing(*SmallDrawing(), drawing);
  RenderOptions options;
  options.png_pixels = 400;
  RenderQueue queue(options, 2);
  constexpr int kCopies = 6;
  for (int i = 0; i < kCopies; ++i) {
    queue.Add(drawing, dir.File("copy" + std::to_string(i) + (i % 2 == 0 ? ".png" : ".pdf")));
    if (i == 2) queue.Add(dir.File("missing.ncz"), dir.File("missing.pdf"));
  }
  const std::vector<std::string> failures = queue.Finish();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures.front().find("missing.ncz"), std::string::npos) << failures.front();
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing.pdf")));

  const QImage expected = LoadImage(testing::SourcePath(kReferencePng));
  for (int i = 0; i < kCopies; i += 2) {
    EXPECT_LE(DifferingShare(LoadImage(dir.File("copy" + std::to_string(i) + ".png")), expected, 64), 0.01) << i;
  }
  for (int i = 1; i < kCopies; i += 2) {
    testing::CommandResult text =
        testing::Run("pdftotext " + testing::ShellQuote(dir.File("copy" + std::to_string(i) + ".pdf")) + " -");
    EXPECT_NE(text.output.find(kTurkishText), std::string::npos) << i << ": " << text.output;
  }
}

// Finishing the book fails naming the page's file, and nothing is written
// at path.
void ExpectBookFailsNaming(PdfBook& book, const std::string& page, const std::string& path) {
  try {
    book.Finish();
    ADD_FAILURE() << "a book with a page that failed was written";
  } catch (const host::FileError& e) {
    EXPECT_NE(std::string(e.what()).find(page), std::string::npos) << e.what();
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

// A book drawn while its pages come: pages in the order added, whether
// given in memory or as a file to read (more than the book keeps in memory
// at once); a page that cannot be read fails the book, which then writes
// nothing; a book without pages writes no file.
TEST(PdfBook, DrawsThePagesInTheOrderAddedFromMemoryOrFromTheirFiles) {
  testing::TempDir dir;
  RenderOptions options;
  options.page_width_mm = 210.0;
  constexpr int kPages = 40;
  std::vector<std::string> files;
  PdfBook book(dir.File("kitap.pdf"), options);
  for (int i = 0; i < kPages; ++i) {
    auto page = SmallDrawing();
    const int layer = page->IndexOfLayer("YAZI");
    page->Add(Text(layer, At(3, 20), "Sayfa" + std::to_string(i), 3.0, 0.0));
    files.push_back(dir.File("page" + std::to_string(i) + ".ncz"));
    WriteDrawing(*page, files.back());
    // Every third page only as its file.
    book.Add(files.back(), i % 3 == 0 ? nullptr : std::shared_ptr<const Document>(std::move(page)));
  }
  EXPECT_EQ(book.Finish(), kPages);
  const testing::CommandResult text = testing::Run("pdftotext " + testing::ShellQuote(dir.File("kitap.pdf")) + " -");
  std::size_t at = 0;
  for (int i = 0; i < kPages; ++i) {
    const std::size_t found = text.output.find("Sayfa" + std::to_string(i) + "\n", at);
    ASSERT_NE(found, std::string::npos) << "page " << i << " missing or out of order";
    at = found;
  }

  PdfBook failing(dir.File("bozuk.pdf"), options);
  failing.Add(files.front());
  failing.Add(dir.File("missing.ncz"));
  failing.Add(files.back());
  ExpectBookFailsNaming(failing, "missing.ncz", dir.File("bozuk.pdf"));

  PdfBook empty(dir.File("bos.pdf"), options);
  EXPECT_EQ(empty.Finish(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.File("bos.pdf")));
}

// A small drawing whose page says which it is.
std::unique_ptr<Document> NumberedDrawing(const std::string& label) {
  auto page = SmallDrawing();
  page->Add(Text(page->IndexOfLayer("YAZI"), At(3, 20), label, 3.0, 0.0));
  return page;
}

// What poppler reads of a PDF: its information, and per page the text and
// a small grey raster (as bytes).
struct PdfReading {
  std::string info;
  std::vector<std::string> texts;
  std::vector<std::string> rasters;
};

PdfReading ReadPdf(const std::string& pdf, int pages) {
  PdfReading reading;
  const testing::CommandResult info = testing::Run("pdfinfo " + testing::ShellQuote(pdf));
  EXPECT_EQ(info.exit_code, 0) << info.output;
  reading.info = info.output;
  for (int page = 1; page <= pages; ++page) {
    const std::string range = " -f " + std::to_string(page) + " -l " + std::to_string(page) + " ";
    reading.texts.push_back(testing::Run("pdftotext" + range + testing::ShellQuote(pdf) + " -").output);
    const std::string raster = pdf + "." + std::to_string(page);
    testing::Run("pdftoppm -r 20 -gray -singlefile" + range + testing::ShellQuote(pdf) + " " +
                 testing::ShellQuote(raster));
    reading.rasters.push_back(testing::FileText(raster + ".pgm"));
    EXPECT_FALSE(reading.rasters.back().empty()) << pdf << " page " << page;
  }
  return reading;
}

// Pages taken over from PDFs of their own show and extract exactly as
// there, in the order appended, each at its own size; poppler reads the
// whole without a complaint.
TEST(PdfPages, TakesOverEveryPageAsItStands) {
  testing::TempDir dir;
  std::vector<std::string> sources;
  for (int i = 0; i < 3; ++i) {
    RenderOptions options;
    options.page_width_mm = 150.0 + 100.0 * i;
    sources.push_back(dir.File("page" + std::to_string(i) + ".pdf"));
    RenderDrawing(*NumberedDrawing("Sayfa" + std::to_string(i)), sources.back(), options);
  }
  // A PDF of two pages gives both.
  std::vector<std::string> drawings;
  for (int i = 3; i < 5; ++i) {
    drawings.push_back(dir.File("page" + std::to_string(i) + ".ncz"));
    WriteDrawing(*NumberedDrawing("Sayfa" + std::to_string(i)), drawings.back());
  }
  sources.push_back(dir.File("two.pdf"));
  RenderPdfBook(drawings, sources.back());

  PdfPages whole("Kitap Şişli");
  for (const std::string& source : sources) whole.Append(testing::FileText(source), source);
  EXPECT_EQ(whole.Pages(), 5);
  const std::string book = dir.File("kitap.pdf");
  std::ofstream(book, std::ios::binary) << whole.Finish();

  const PdfReading read = ReadPdf(book, 5);
  EXPECT_NE(read.info.find("Pages:           5"), std::string::npos) << read.info;
  EXPECT_NE(read.info.find("Title:           Kitap Şişli"), std::string::npos) << read.info;
  EXPECT_EQ(read.info.find("rror"), std::string::npos) << read.info;
  for (int page = 0; page < 5; ++page) {
    const std::string& source = sources[static_cast<std::size_t>(std::min(page, 3))];
    const PdfReading own = ReadPdf(source, page < 3 ? 1 : 2);
    const std::size_t at = page < 3 ? 0 : static_cast<std::size_t>(page - 3);
    EXPECT_NE(read.texts[static_cast<std::size_t>(page)].find("Sayfa" + std::to_string(page)), std::string::npos)
        << "page " << page;
    EXPECT_EQ(read.texts[static_cast<std::size_t>(page)], own.texts[at]) << "page " << page;
    EXPECT_EQ(read.rasters[static_cast<std::size_t>(page)], own.rasters[at]) << "page " << page;
  }
}

// What it cannot take over as it stands is refused, naming its source,
// and leaves the pages taken before as they were.
TEST(PdfPages, RefusesWhatItCannotReadAndKeepsWhatItHas) {
  testing::TempDir dir;
  const std::string good_file = dir.File("good.pdf");
  RenderDrawing(*NumberedDrawing("Sayfa0"), good_file);
  const std::string good = testing::FileText(good_file);
  const std::size_t startxref = good.rfind("startxref");
  const std::size_t trailer = good.rfind("trailer");
  const std::size_t xref = good.rfind("\nxref\n") + 1;
  ASSERT_NE(startxref, std::string::npos);
  ASSERT_NE(trailer, std::string::npos);
  auto replaced = [&](std::size_t at, std::size_t length, const std::string& by) {
    return std::string(good).replace(at, length, by);
  };
  struct Case {
    const char* name;
    std::string pdf;
  };
  const Case cases[] = {
      {"not a PDF", "Bu bir PDF değil"},
      {"cut off before its table", good.substr(0, good.size() / 2)},
      {"without startxref", replaced(startxref, 9, "startxrex")},
      {"table offset past the end", replaced(startxref, 9, "startxref\n999999999\n%%EOF\n")},
      {"table offset not at a table", replaced(startxref, good.size() - startxref, "startxref\n20\n%%EOF\n")},
      {"an updated file", replaced(trailer, 7, "trailer\n<< /Prev 20 >>\n")},
      {"objects that are not where the table says", replaced(xref + 8, 40, std::string(40, '0'))},
      {"an unbalanced string", replaced(good.find("/Type /Page\n"), 12, "/Type (Page\n")},
  };
  for (const Case& c : cases) {
    PdfPages whole("kitap");
    whole.Append(good, "ilk.pdf");
    try {
      whole.Append(c.pdf, "bozuk.pdf");
      ADD_FAILURE() << c.name << ": taken";
    } catch (const host::FileError& e) {
      EXPECT_NE(std::string(e.what()).find("bozuk.pdf"), std::string::npos) << c.name << ": " << e.what();
    }
    EXPECT_EQ(whole.Pages(), 1) << c.name;
    const std::string book = dir.File("kitap.pdf");
    std::ofstream(book, std::ios::binary) << whole.Finish();
    const PdfReading read = ReadPdf(book, 1);
    EXPECT_NE(read.info.find("Pages:           1"), std::string::npos) << c.name << ": " << read.info;
    EXPECT_NE(read.texts[0].find("Sayfa0"), std::string::npos) << c.name;
  }
}

// A book put together from its pages' PDFs: a PDF supplied before or
// after its page is added is taken over as it came (the book does not draw
// that page); a page whose PDF failed or never came is drawn by the book;
// the order is the order added. A supplied PDF that cannot be taken over
// fails the book, which writes nothing.
TEST(PdfBook, FromThePagesPdfsTakesThemOverAndDrawsThoseThatDidNotCome) {
  testing::TempDir dir;
  RenderOptions options;
  options.page_width_mm = 210.0;
  PdfBook book(dir.File("kitap.pdf"), options, true);
  std::vector<std::string> files;
  for (int i = 0; i < 6; ++i) {
    files.push_back(dir.File("page" + std::to_string(i) + ".ncz"));
    WriteDrawing(*NumberedDrawing("Sayfa" + std::to_string(i)), files.back());
  }
  const auto pdf_of = [&](const std::string& label) {
    return RenderDrawing(*NumberedDrawing(label), dir.File(label + ".pdf"), options);
  };
  book.Supply(files[3], pdf_of("Sayfa3"));  // before its page
  book.Add(files[0], ReadDrawing(files[0]));
  book.Supply(files[0], pdf_of("Sayfa0"));
  book.Add(files[1]);
  book.Supply(files[1], pdf_of("Verilen1"));  // taken over, not drawn
  book.Add(files[2], ReadDrawing(files[2]));
  book.Supply(files[2], "");  // its render failed
  book.Add(files[3]);
  book.Add(files[4], ReadDrawing(files[4]));  // never supplied
  book.Add(files[5]);
  EXPECT_EQ(book.Finish(), 6);
  const PdfReading read = ReadPdf(dir.File("kitap.pdf"), 6);
  const char* expected[] = {"Sayfa0", "Verilen1", "Sayfa2", "Sayfa3", "Sayfa4", "Sayfa5"};
  for (std::size_t page = 0; page < 6; ++page) {
    EXPECT_NE(read.texts[page].find(expected[page]), std::string::npos) << "page " << page << ": " << read.texts[page];
  }

  PdfBook failing(dir.File("bozuk.pdf"), options, true);
  failing.Add(files[0]);
  failing.Supply(files[0], "Bu bir PDF değil");
  ExpectBookFailsNaming(failing, "page0.ncz", dir.File("bozuk.pdf"));
}

// A callback given after some renders runs once they are all done, failed
// ones included, in the order the callbacks were given; one given when
// nothing is outstanding runs at once.
TEST(RenderQueue, AfterQueuedRunsOnceTheRendersBeforeItAreDoneAndInOrder) {
  testing::TempDir dir;
  const std::string drawing = dir.File("small.ncz");
  WriteDrawing(*SmallDrawing(), drawing);
  RenderOptions options;
  options.png_pixels = 200;
  RenderQueue queue(options, 2);
  std::mutex mutex;
  std::vector<std::string> calls;
  const auto check = [&](const std::string& name, const std::vector<std::string>& outputs) {
    return [&, name, outputs] {
      std::lock_guard lock(mutex);
      std::string call = name;
      for (const std::string& output : outputs) {
        if (!std::filesystem::exists(dir.File(output))) call += " lacks " + output;
      }
      calls.push_back(call);
    };
  };
  queue.AfterQueued(check("nothing", {}));
  EXPECT_EQ(calls, std::vector<std::string>{"nothing"});
  std::vector<std::string> first;
  for (int i = 0; i < 4; ++i) {
    first.push_back("a" + std::to_string(i) + ".pdf");
    queue.Add(drawing, dir.File(first.back()));
  }
  queue.Add(dir.File("missing.ncz"), dir.File("missing.png"));
  queue.AfterQueued(check("first", first));
  std::vector<std::string> both = first;
  for (int i = 0; i < 3; ++i) {
    both.push_back("b" + std::to_string(i) + ".png");
    queue.Add(drawing, dir.File(both.back()));
  }
  queue.AfterQueued(check("second", both));
  EXPECT_EQ(queue.Finish().size(), 1u);
  std::lock_guard lock(mutex);
  EXPECT_EQ(calls, (std::vector<std::string>{"nothing", "first", "second"}));
}

TEST(RenderDrawing, PngKeepsTheWindowProportionsOnItsLongerSide) {
  struct Case {
    HostWorldType window;
    int width;
    int height;
  };
  const Case cases[] = {
      {HostWorldType(At(0, 0), At(200, 100)), 400, 200},  // wide
      {HostWorldType(At(0, 0), At(100, 200)), 200, 400},  // tall
      {HostWorldType(At(0, 0), At(50, 50)), 400, 400},    // square
  };
  testing::TempDir dir;
  auto document = SmallDrawing();
  for (const Case& c : cases) {
    RenderOptions options;
    options.png_pixels = 400;
    options.window = c.window;
    std::string output = dir.File("proportions.png");
    RenderDrawing(*document, output, options);
    QImage image = LoadImage(output);
    EXPECT_EQ(image.width(), c.width);
    EXPECT_EQ(image.height(), c.height);
  }
}

// The drawing font as PDFs embed it: without its control value program,
// under a name of its own, its glyphs as the font draws them (to within one
// font unit) and its advances the same; data that is no TrueType font this
// reads gives nothing.
TEST(PdfFont, IsTheDrawingFontWithoutItsControlValueProgram) {
  std::ifstream in(host::DefaultFontPath(), std::ios::binary);
  const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::optional<std::string> copy = FontWithoutControlValueProgram(original, "Kroki ");
  ASSERT_TRUE(copy.has_value());
  DrawingFontFamily();  // the application object
  const QRawFont before(QByteArray(original.data(), static_cast<qsizetype>(original.size())), 2048,
                        QFont::PreferNoHinting);
  const QRawFont after(QByteArray(copy->data(), static_cast<qsizetype>(copy->size())), 2048, QFont::PreferNoHinting);
  ASSERT_TRUE(before.isValid());
  ASSERT_TRUE(after.isValid());
  EXPECT_FALSE(before.fontTable("prep").isEmpty());
  EXPECT_TRUE(after.fontTable("prep").isEmpty());
  EXPECT_EQ(after.familyName(), "Kroki " + before.familyName());
  const QString text = QString::fromUtf8("ÖLÇÜ KROKİSİ 0123456789 ağış/.");
  const QList<quint32> glyphs = before.glyphIndexesForString(text);
  EXPECT_EQ(after.glyphIndexesForString(text), glyphs);
  EXPECT_EQ(after.advancesForGlyphIndexes(glyphs), before.advancesForGlyphIndexes(glyphs));
  for (const quint32 glyph : glyphs) {
    const QRectF a = before.pathForGlyph(glyph).boundingRect();
    const QRectF b = after.pathForGlyph(glyph).boundingRect();
    EXPECT_NEAR(a.left(), b.left(), 1.0) << glyph;
    EXPECT_NEAR(a.right(), b.right(), 1.0) << glyph;
    EXPECT_NEAR(a.top(), b.top(), 1.0) << glyph;
    EXPECT_NEAR(a.bottom(), b.bottom(), 1.0) << glyph;
  }
  struct Bad {
    const char* name;
    std::string data;
  };
  for (const Bad& bad : {Bad{"empty", ""}, Bad{"cut after the directory", original.substr(0, 200)},
                         Bad{"CFF outlines", "OTTO" + original.substr(4)}, Bad{"text", "not a font at all"}}) {
    EXPECT_FALSE(FontWithoutControlValueProgram(bad.data, "Kroki ").has_value()) << bad.name;
  }
}

TEST(RenderDrawing, PdfHoldsTheTextWithItsFontEmbedded) {
  testing::TempDir dir;
  auto document = SmallDrawing();
  std::string output = dir.File("small drawing.pdf");
  RenderDrawing(*document, output);

  testing::CommandResult text = testing::Run("pdftotext " + testing::ShellQuote(output) + " -");
  ASSERT_EQ(text.exit_code, 0) << text.output;
  EXPECT_NE(text.output.find(kTurkishText), std::string::npos) << text.output;

  testing::CommandResult fonts = testing::Run("pdffonts " + testing::ShellQuote(output));
  ASSERT_EQ(fonts.exit_code, 0) << fonts.output;
  EXPECT_NE(fonts.output.find("DejaVuSans"), std::string::npos) << fonts.output;
  // Every font row says "yes" in the "emb" column.
  std::istringstream rows(fonts.output);
  std::string header;
  std::getline(rows, header);
  std::size_t embedded_column = header.find("emb");
  ASSERT_NE(embedded_column, std::string::npos) << fonts.output;
  std::string row;
  std::getline(rows, row);  // the dashes
  int font_rows = 0;
  while (std::getline(rows, row)) {
    if (row.empty()) continue;
    ++font_rows;
    EXPECT_EQ(row.substr(embedded_column, 3), "yes") << "a font is not embedded:\n" << fonts.output;
  }
  EXPECT_GE(font_rows, 1);
}

TEST(RenderDrawing, PdfPageHasThePageWidthAndTheWindowProportions) {
  testing::TempDir dir;
  auto document = SmallDrawing();
  RenderOptions options;
  options.window = HostWorldType(At(0, 0), At(100, 50));
  options.page_width_mm = 200.0;
  std::string output = dir.File("page.pdf");
  RenderDrawing(*document, output, options);

  testing::CommandResult info = testing::Run("pdfinfo " + testing::ShellQuote(output));
  ASSERT_EQ(info.exit_code, 0) << info.output;
  // 200 x 100 mm are 566.9 x 283.5 points ("Page size: 566.929 x 283.465 pts").
  std::size_t at = info.output.find("Page size:");
  ASSERT_NE(at, std::string::npos) << info.output;
  double width = 0.0;
  double height = 0.0;
  std::string times;
  std::istringstream(info.output.substr(at + 10)) >> width >> times >> height;
  EXPECT_NEAR(width, 566.9, 1.0);
  EXPECT_NEAR(height, 283.5, 1.0);
}

TEST(RenderDrawing, SvgIsWellFormedAndHoldsTheDrawing) {
  testing::TempDir dir;
  auto document = SmallDrawing();
  std::string output = dir.File("small_drawing.svg");
  RenderDrawing(*document, output);

  QFile file(QString::fromStdString(output));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&file);
  QString root;
  int shapes = 0;
  QString text;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      if (root.isEmpty()) root = xml.name().toString();
      if (xml.name() == u"path" || xml.name() == u"polyline" || xml.name() == u"polygon" || xml.name() == u"line" ||
          xml.name() == u"ellipse" || xml.name() == u"circle") {
        ++shapes;
      }
    }
    if (xml.isCharacters()) text += xml.text();
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(root, u"svg");
  EXPECT_GE(shapes, 8);
  EXPECT_TRUE(text.contains(QString::fromUtf8(kTurkishText))) << text.toStdString();
}

TEST(RenderDrawing, WindowShowsOnlyItsPart) {
  testing::TempDir dir;
  Document document;
  int west = document.AddLayer("WEST", 1);  // red
  int east = document.AddLayer("EAST", 5);  // blue
  document.Add(Line(west, At(2, 2), At(18, 18), 0, 1.0));
  document.Add(Line(east, At(82, 2), At(98, 18), 0, 1.0));
  // A line crossing the window from far outside shows its middle only.
  document.Add(Line(west, At(-5000, 10), At(5000, 10), 0, 1.0));

  RenderOptions options;
  options.png_pixels = 200;
  options.page_width_mm = 50.0;  // 4 pixels per millimetre
  options.window = HostWorldType(At(0, 0), At(20, 20));
  std::string output = dir.File("west.png");
  RenderDrawing(document, output, options);
  QImage image = LoadImage(output);
  EXPECT_GT(CountPixels(image, IsReddish), 200);
  EXPECT_EQ(CountPixels(image, IsBluish), 0);

  options.window = HostWorldType(At(40, 30), At(60, 50));
  RenderDrawing(document, output, options);
  EXPECT_EQ(CountPixels(LoadImage(output), IsNotWhite), 0);
}

TEST(RenderDrawing, DrawsInTheObjectColourElseTheLayerColourAndSkipsLayersThatAreOff) {
  struct Case {
    const char* name;
    int object_colour;
    int layer_colour;
    bool layer_on;
    bool (*expect)(const QColor&);
  };
  const Case cases[] = {
      {"by layer", 0, 5, true, IsBluish},
      {"own colour", 1, 5, true, IsReddish},
      {"white is black on paper", 7, 1, true, IsInk},
      {"layer off", 1, 5, false, nullptr},
  };
  testing::TempDir dir;
  for (const Case& c : cases) {
    Document document;
    int layer = document.AddLayer("L", c.layer_colour);
    document.MutableLayerAt(layer).on = c.layer_on;
    document.Add(Line(layer, At(0, 0), At(100, 0), c.object_colour, 5.0));
    document.Add(Line(layer, At(0, 50), At(0, 50.5), c.object_colour, 5.0));  // gives the window height
    RenderOptions options;
    options.png_pixels = 200;
    options.window = HostWorldType(At(0, -10), At(100, 10));
    std::string output = dir.File("colour.png");
    RenderDrawing(document, output, options);
    QImage image = LoadImage(output);
    QColor middle(image.pixel(image.width() / 2, image.height() / 2));
    if (c.expect == nullptr) {
      EXPECT_EQ(CountPixels(image, IsNotWhite), 0) << c.name;
    } else {
      EXPECT_TRUE(c.expect(middle)) << c.name << ": " << middle.name().toStdString();
    }
  }
}

// The ink of a text lies on the outline the host measures: within the box
// (plus antialiasing), and filling it but for the side bearings of "H".
TEST(RenderDrawing, TextInkFillsTheMeasuredOutline) {
  const double angles[] = {0.0, std::numbers::pi / 2.0, std::numbers::pi / 6.0};
  testing::TempDir dir;
  for (double angle : angles) {
    Document document;
    HostObject text = Text(0, At(50, 50), "HHHHHH", 8.0, angle);
    text.SetJustification("MC");
    document.Add(text);
    RenderOptions options;
    options.png_pixels = 800;
    options.window = HostWorldType(At(0, 0), At(100, 100));
    std::string output = dir.File("text.png");
    RenderDrawing(document, output, options);
    QImage image = LoadImage(output);

    PageFrame frame(*options.window, 800, 800, 800 / options.page_width_mm);
    HostPolyline outline = host::TextOutline(text);
    double min_x = 1e9, max_x = -1e9, min_y = 1e9, max_y = -1e9;
    for (const HostCoord& v : outline.Vertices()) {
      PagePoint p = frame.ToPage(v);
      min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
      min_y = std::min(min_y, p.y), max_y = std::max(max_y, p.y);
    }
    int ink_min_x = image.width(), ink_max_x = -1, ink_min_y = image.height(), ink_max_y = -1;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (!IsInk(QColor(image.pixel(x, y)))) continue;
        ink_min_x = std::min(ink_min_x, x), ink_max_x = std::max(ink_max_x, x);
        ink_min_y = std::min(ink_min_y, y), ink_max_y = std::max(ink_max_y, y);
      }
    }
    ASSERT_GE(ink_max_x, 0) << "no ink at angle " << angle;
    SCOPED_TRACE("angle " + std::to_string(angle));
    const double slack = 2.0;
    EXPECT_GE(ink_min_x, min_x - slack);
    EXPECT_LE(ink_max_x, max_x + slack);
    EXPECT_GE(ink_min_y, min_y - slack);
    EXPECT_LE(ink_max_y, max_y + slack);
    // The ink may stop short of the box by the side bearings of "H"
    // (0.13 cap heights each), turned with the text.
    const double bearing = 0.15 * 8.0 * frame.Scale() + slack;
    EXPECT_GE(ink_max_x - ink_min_x, (max_x - min_x) - 2 * bearing);
    EXPECT_GE(ink_max_y - ink_min_y, (max_y - min_y) - 2 * bearing);
  }
}

TEST(RenderDrawing, EmptyDrawingGivesABlankPageInEveryFormat) {
  const char* names[] = {"empty.png", "empty.svg", "empty.pdf"};
  testing::TempDir dir;
  Document document;
  for (const char* name : names) {
    std::string output = dir.File(name);
    RenderDrawing(document, output);
    EXPECT_GT(std::filesystem::file_size(output), 0u) << name;
  }
  EXPECT_EQ(CountPixels(LoadImage(dir.File("empty.png")), IsNotWhite), 0);
}

TEST(RenderDrawing, UnwritableFilesAndUnknownFormatsThrowFileErrorNamingTheFile) {
  testing::TempDir dir;
  auto document = SmallDrawing();
  const std::string paths[] = {
      dir.File("drawing.bmp"),         dir.File("drawing"),
      dir.File("drawing.png.txt"),     dir.File("missing/drawing.png"),
      dir.File("missing/drawing.svg"), dir.File("missing/drawing.pdf"),
  };
  for (const std::string& path : paths) {
    try {
      RenderDrawing(*document, path);
      ADD_FAILURE() << "no error for " << path;
    } catch (const host::FileError& error) {
      EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    }
  }
}

// The time it takes is measured by bench/hostapp/view_bench.cc
// (BM_RenderLargeSampleToPng), not here: a timed test fails on a loaded
// machine or under the sanitizers without any fault of the code.
TEST(RenderDrawing, RendersTheLargeSample) {
  CadHost host;
  host.NewDocument();
  sample::GenerateSample(host, sample::OptionsForSize("L"));
  const Document& document = host.Active();
  ASSERT_GT(document.ObjectCount(), 50000u);

  testing::TempDir dir;
  RenderDrawing(document, dir.File("large.png"));
  EXPECT_GT(CountPixels(LoadImage(dir.File("large.png")), IsNotWhite), 10000);
}

}  // namespace
}  // namespace kroki::cadhost::render
