#include "sketch/default_template.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "host/host_app.h"
#include "host/object.h"
#include "host/polyline.h"
#include "sketch/sketch_run.h"
#include "sketch/template_layers.h"

namespace kroki::sketch {
namespace {

using host::HostCoord;
using host::HostPolyline;
using host::HostWorldType;

// Paper: A3 landscape, lower-left corner where the default profile's
// SABLONSOLALT_X/_Y put it.
constexpr double kPaperX = 958.036;
constexpr double kPaperY = 1000.0;
constexpr double kPaperHeight = 297.0;
constexpr double kPaperWidth = 420.0;
// Margins: 20 on the left for binding, 10 elsewhere.
constexpr double kMarginLeft = 20.0;
constexpr double kMargin = 10.0;
// The title block is a column on the right of the frame.
constexpr double kTitleWidth = 110.0;
constexpr double kCaptionHeight = 2.0;
constexpr double kValueHeight = 2.0;
constexpr double kTemplateRowPitch = 5.0;
constexpr double kLegendHeight = 45.0;
// The notes under the small map: the parcels outside the cadastral law
// first, then the building notes, their rows 3 apart.
constexpr double kNotesHeight = 38.0;
// Where the value texts start, measured from the column's left edge.
constexpr double kValueOffset = 40.0;

// One row of the title block: a caption and the placeholder that becomes
// its value. rows: how many row pitches the value may take (the pafta
// lines run 3.0 down from the placeholder).
struct TitleRow {
  const char* caption;
  const char* placeholder;
  int rows;
};

constexpr TitleRow kTitleRows[] = {
    {"İl", "$IL", 1},
    {"İlçe", "$ILCE", 1},
    {"Mahalle/Köy", "$MAHALLE", 1},
    {"Ada No", "$ADANO", 1},
    {"Kroki No", "$KRKNO", 1},
    {"Pafta", "$PFT", 3},
    {"Kadastro Teknisyeni", "$TEKNISYEN", 1},
    {"Muhtar", "$MUHTAR", 1},
    {"Bilirkişi 1", "$BKISI1", 1},
    {"Bilirkişi 2", "$BKISI2", 1},
    {"Bilirkişi 3", "$BKISI3", 1},
    {"Kadastro Kontrol", "$TSRKONTROL", 1},
    {"Sınırlandırma Tarihi", "$TARIHSINIR", 1},
    {"Düzenleme Tarihi", "$TARIHHAZIR", 1},
    {"Düzenleyen Mühendis", "$DUZMUHENDIS", 1},
    {"Tersimatı Yapan", "$TERSIMAT", 1},
    {"İmza Tarihi", "$TARIHIMZA", 1},
    {"Kontrol Mühendisi", "$KONTROLMUH", 1},
    {"Kontrol Fen Memuru", "$KONTROLFEN", 1},
    {"Kontrol Tarihi", "$TARIHKONTROL", 1},
};

// The header of the coordinate table: its caption and the three column
// placeholders, at these offsets from the column's left edge.
struct TableColumn {
  const char* caption;
  const char* placeholder;
  double offset;
};

constexpr TableColumn kTableColumns[] = {
    {"Nokta No", "$NO", 4.0},
    {"X", "$KX", 19.0},
    {"Y", "$KY", 36.0},
};

DefaultTemplateLayout MakeLayout() {
  DefaultTemplateLayout layout;
  layout.paper = HostWorldType(HostCoord(kPaperX, kPaperY), HostCoord(kPaperX + kPaperHeight, kPaperY + kPaperWidth));
  layout.frame = HostWorldType(HostCoord(kPaperX + kMargin, kPaperY + kMarginLeft),
                               HostCoord(kPaperX + kPaperHeight - kMargin, kPaperY + kPaperWidth - kMargin));
  const HostCoord& low = layout.frame.LowerCorner();
  const HostCoord& high = layout.frame.UpperCorner();
  const double title_left = high.Y() - kTitleWidth;
  layout.title_block = HostWorldType(HostCoord(low.X(), title_left), high);
  layout.drawing_area = HostWorldType(low, HostCoord(high.X(), title_left));
  layout.drawing_centre = layout.drawing_area.Centre();
  // The small map sits below the title rows: 100 wide, 45 high.
  const double legend_top = high.X() - 12.0 - 23.0 * kTemplateRowPitch - 5.0;
  layout.legend_frame =
      HostWorldType(HostCoord(legend_top - kLegendHeight, title_left + 5.0), HostCoord(legend_top, high.Y() - 5.0));
  return layout;
}

HostPolyline Box(const HostWorldType& box) {
  const HostCoord& a = box.LowerCorner();
  const HostCoord& b = box.UpperCorner();
  return HostPolyline(
      {HostCoord(a.X(), a.Y()), HostCoord(b.X(), a.Y()), HostCoord(b.X(), b.Y()), HostCoord(a.X(), b.Y())}, true);
}

class TemplateWriter {
 public:
  explicit TemplateWriter(host::HostApp& host) : host_(host) {}

  int Layer(const std::string& name, int colour) { return host_.Layers().AddLayer(name, colour); }

  void Outline(const HostWorldType& box, int layer, double width) {
    host_.AddObject(host_.MakePolylineObject("", 1, layer, 0, width, Box(box)));
  }
  void Line(const HostCoord& a, const HostCoord& b, int layer, double width = 0.0) {
    host_.AddObject(host_.MakeLineObject(a, b, layer, 0, width));
  }
  void Text(const HostCoord& at, const std::string& text, double height, const std::string& justification, int layer) {
    host_.AddObject(host_.MakeTextObject(at, text, 0, 1, height, 0.0, justification, layer));
  }
  void Area(const std::vector<HostCoord>& ring, int layer) {
    host_.AddObject(host_.MakePolylineObject("", 1, layer, 0, 0.0, HostPolyline(ring, true)));
  }

 private:
  host::HostApp& host_;
};

}  // namespace

const std::vector<std::string>& TitleBlockPlaceholders() {
  static const std::vector<std::string> placeholders = [] {
    std::vector<std::string> all;
    for (const TitleRow& row : kTitleRows) all.emplace_back(row.placeholder);
    for (const TableColumn& column : kTableColumns) all.emplace_back(column.placeholder);
    return all;
  }();
  return placeholders;
}

const DefaultTemplateLayout& DefaultLayout() {
  static const DefaultTemplateLayout layout = MakeLayout();
  return layout;
}

void DrawDefaultTemplate(host::HostApp& host) {
  host.SetUnits(host::DrawingUnits::kMillimetres);
  const DefaultTemplateLayout& layout = DefaultLayout();
  TemplateWriter out(host);
  const int frame = out.Layer(template_layer::kFrame, 7);
  const int captions = out.Layer(template_layer::kCaptions, 7);
  const int fields = out.Layer(template_layer::kFields, 5);
  const int legend = out.Layer(template_layer::kLegend, 3);
  const int north = out.Layer(template_layer::kNorthArrow, 1);
  const int table = out.Layer(template_layer::kCoordinateTable, 7);

  out.Outline(layout.frame, frame, 0.5);
  out.Outline(layout.title_block, frame, 0.5);

  // Title rows, each under a thin rule, captions left and values at
  // kValueOffset.
  const double left = layout.title_block.LowerCorner().Y();
  const double right = layout.title_block.UpperCorner().Y();
  double top = layout.title_block.UpperCorner().X();
  out.Text(HostCoord(top - 7.0, (left + right) / 2.0), "ÖLÇÜ KROKİSİ", 4.0, "M", captions);
  top -= 12.0;
  out.Line(HostCoord(top, left), HostCoord(top, right), frame);
  for (const TitleRow& row : kTitleRows) {
    const double baseline = top - kTemplateRowPitch + 1.5;
    out.Text(HostCoord(baseline, left + 2.0), std::string(row.caption) + ":", kCaptionHeight, "L", captions);
    out.Text(HostCoord(baseline, left + kValueOffset), row.placeholder, kValueHeight, "L", fields);
    top -= kTemplateRowPitch * row.rows;
    out.Line(HostCoord(top, left), HostCoord(top, right), frame);
  }

  // The legend frame: the small map of the block's sheets is fitted into it.
  out.Outline(layout.legend_frame, legend, 0.0);
  out.Text(HostCoord(layout.legend_frame.UpperCorner().X() + 1.5, left + 5.0), "Bölme Lejantı", kCaptionHeight, "L",
           captions);

  // The notes, written in place of their placeholders.
  const double notes_top = layout.legend_frame.LowerCorner().X() - 2.0;
  out.Text(HostCoord(notes_top - 1.5, left + 2.0), "Notlar", kCaptionHeight, "L", captions);
  out.Text(HostCoord(notes_top - 5.5, left + 4.0), "$NOTKADASTRO", kValueHeight, "L", fields);
  out.Text(HostCoord(notes_top - 9.5, left + 4.0), "$KRKNOT", kValueHeight, "L", fields);

  // The coordinate table's header; its rows are written below the three
  // placeholders.
  const double header = layout.legend_frame.LowerCorner().X() - 11.0 - kNotesHeight;
  out.Line(HostCoord(header + 5.0, left), HostCoord(header + 5.0, right), frame);
  out.Text(HostCoord(header + 6.5, left + 2.0), "Koordinat Listesi", kCaptionHeight, "L", captions);
  for (const TableColumn& column : kTableColumns) {
    out.Text(HostCoord(header + 1.0, left + column.offset), column.caption, kCaptionHeight, "L", table);
    out.Text(HostCoord(header - 4.0, left + column.offset), column.placeholder, kValueHeight, "L", table);
  }
  out.Line(HostCoord(header - 0.5, left), HostCoord(header - 0.5, right), frame);

  // The north arrow in the upper-left corner of the drawing area: a split
  // arrowhead over "K". It turns with a turned sketch.
  const HostCoord tip(layout.drawing_area.UpperCorner().X() - 6.0, layout.drawing_area.LowerCorner().Y() + 15.0);
  const double length = 18.0;
  const double half = 4.0;
  const HostCoord tail(tip.X() - length, tip.Y());
  const HostCoord notch(tip.X() - length * 0.7, tip.Y());
  out.Area({tip, HostCoord(tail.X(), tip.Y() - half), notch}, north);
  out.Area({tip, notch, HostCoord(tail.X(), tip.Y() + half)}, north);
  out.Text(HostCoord(tail.X() - 5.0, tip.Y()), "K", 4.0, "M", north);
}

std::vector<std::string> MakeMissingSketchFiles(host::HostApp& host, const std::string& template_path,
                                                const std::string& output_prefix) {
  std::vector<std::string> made;
  std::error_code error;
  if (!template_path.empty() && !std::filesystem::exists(template_path, error)) {
    const std::filesystem::path folder = std::filesystem::path(template_path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder);
    host.NewDrawing();
    try {
      DrawDefaultTemplate(host);
      host.SaveDrawingAs(template_path);
    } catch (...) {
      host.RunCommand("CLOSE ACTIVEPROJECT");
      throw;
    }
    host.RunCommand("CLOSE ACTIVEPROJECT");
    made.push_back(template_path + ": the sketch template did not exist; the default template was written there");
  }
  const std::string folder = OutputFolderOf(output_prefix);
  if (!std::filesystem::exists(folder, error)) {
    std::filesystem::create_directories(folder);
    made.push_back(folder + ": the folder of the sketches did not exist and was made");
  }
  return made;
}

}  // namespace kroki::sketch
