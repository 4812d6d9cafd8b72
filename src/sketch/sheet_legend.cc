#include "sketch/sheet_legend.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "host/host_app.h"
#include "sheets/sheet_names.h"
#include "sketch/legend_hatch.h"
#include "sketch/sketch_error.h"
#include "sketch/sketch_names.h"
#include "sketch/template_layers.h"
#include "sketch/title_texts.h"

namespace kroki::sketch {

using host::HostApp;
using host::HostComplexPoly;
using host::HostCoord;
using host::HostObject;
using host::HostPolyline;

namespace {

// The colour of the legend layer when the template has none.
constexpr int kLegendColour = 3;
// The frame must be at least this large to count.
constexpr double kMinFrameDiagonal = 1.0;
// Labels of the sheets in the small map. Numbers 1.0 high (a millimetre
// on paper) are too small to read on a printed sketch; they are drawn as
// high as in the keep-coordinates legend.
constexpr double kFitLabelHeight = 2.0;
// A map that would reach beyond its frame is made smaller, so that it
// keeps this share of the frame's half height and half width.
constexpr double kFrameMargin = 0.95;
constexpr double kKeepLabelHeight = 2.0;
constexpr std::size_t kLabelCharacters = 10;
// The outline width of the sheets in the keep-coordinates legend.
constexpr double kKeepOutlineWidth = 1.0;
constexpr int kLegendClosedArea = 1;

// Where the small map goes and how it is moved there.
struct Legend {
  int layer = -1;
  HostCoord origin;  // the overview's centre, which the map turns about
  HostCoord frame_centre;
};

std::string SheetName(std::string key) {
  for (char& c : key) {
    if (c == '_') c = '/';
  }
  return key;
}

// The sheet number shown in the map: the key after the block and its "_".
std::string SheetNumber(const std::string& key, const std::string& block) {
  const std::size_t start = block.size() + 1;
  if (start >= key.size()) return {};
  return ShowText(sheets::FirstCharacters(key.substr(start), kLabelCharacters), 0).text;
}

void TurnNorthArrow(HostApp& app, const Rotation& rotation) {
  if (!rotation.rotated) return;
  const int layer = app.Layers().IndexOf(template_layer::kNorthArrow);
  if (layer < 0) return;
  std::vector<std::pair<int, HostObject>> arrow;
  host::HostWorldType box;
  {
    host::HostScan scan = app.BeginScan(std::nullopt, host::HostEnumSet{layer}, {});
    HostObject object;
    while (scan.NextObject(object)) {
      box.Include(object.Extent());
      arrow.emplace_back(scan.CurrentIndex(), std::move(object));
    }
  }
  // One centre for all pieces, so that the arrow turns as one figure.
  const HostCoord centre = box.Centre();
  for (auto& [index, object] : arrow) {
    object.RotateBy(rotation.angle, centre);
    app.ReplaceObject(index, object);
  }
}

HostPolyline Turned(const host::HostMath& math, const HostCoord& origin, HostPolyline ring, double angle) {
  for (HostCoord& p : ring.MutableVertices()) p = math.RotatePoint(origin, p, angle);
  return ring;
}

HostComplexPoly Turned(const host::HostMath& math, const HostCoord& origin, const HostComplexPoly& area, double angle) {
  HostComplexPoly turned;
  for (const HostPolyline& ring : area.OuterRings()) turned.AddOuterRing(Turned(math, origin, ring, angle));
  for (const HostPolyline& ring : area.Holes()) turned.AddHole(Turned(math, origin, ring, angle));
  return turned;
}

// The largest factor that keeps every (turned) outline of the overview,
// moved from the origin to the frame's centre, inside the frame's box. The
// overview's box fills kLegendFill of the frame's diagonal; a tall map in
// a wide frame (or a turned one) would otherwise cross the frame.
double FrameFit(const host::HostMath& math, const SheetOverview& overview, const Rotation& rotation,
                const Legend& legend, const host::HostWorldType& frame) {
  double reach_x = 0.0;
  double reach_y = 0.0;
  for (const HostPolyline& outline : overview.outlines) {
    for (const HostCoord& v : outline.Vertices()) {
      const HostCoord p = rotation.rotated ? math.RotatePoint(legend.origin, v, rotation.angle) : v;
      reach_x = std::max(reach_x, std::fabs(p.X() - legend.origin.X()));
      reach_y = std::max(reach_y, std::fabs(p.Y() - legend.origin.Y()));
    }
  }
  const HostCoord& c = legend.frame_centre;
  const double room_x = std::min(c.X() - frame.LowerCorner().X(), frame.UpperCorner().X() - c.X()) * kFrameMargin;
  const double room_y = std::min(c.Y() - frame.LowerCorner().Y(), frame.UpperCorner().Y() - c.Y()) * kFrameMargin;
  double fit = std::numeric_limits<double>::infinity();
  if (reach_x > 0.0 && room_x > 0.0) fit = std::min(fit, room_x / reach_x);
  if (reach_y > 0.0 && room_y > 0.0) fit = std::min(fit, room_y / reach_y);
  return fit;
}

// Turns the north arrow, finds the legend frame and sets the transform
// that moves the overview into it.
Legend PrepareLegend(app::Workspace& workspace, const SheetOverview& overview, const Rotation& rotation) {
  HostApp& app = workspace.Host();
  TurnNorthArrow(app, rotation);

  Legend legend;
  const host::HostWorldType template_extent = app.DrawingExtent();
  legend.layer = app.Layers().IndexOf(template_layer::kLegend);
  std::optional<double> diagonal;
  host::HostWorldType frame_box;
  if (legend.layer >= 0) {
    host::HostScan scan = app.BeginScan(std::nullopt, host::HostEnumSet{legend.layer}, {});
    HostObject frame;
    while (scan.NextObject(frame)) {
      const host::HostWorldType extent = frame.Extent();
      if (extent.Diagonal() < kMinFrameDiagonal) continue;
      diagonal = extent.Diagonal();
      frame_box = extent;
      legend.frame_centre = frame.TypeCode() == host::kTypePolyline ? frame.Polyline().Centroid() : extent.Centre();
    }
  } else {
    legend.layer = app.Layers().AddLayer(template_layer::kLegend, kLegendColour);
  }
  if (!diagonal) {
    // No frame: the map takes the size the parcel numbers suggest, in the
    // middle of the template (nothing better is known of it).
    diagonal = kLegendFallbackFactor * workspace.Roles().RoleParcelNoHeight;
    legend.frame_centre = template_extent.Centre();
  }

  legend.origin = overview.extent.AsPolyline().Centroid();
  const double overview_diagonal = overview.extent.Diagonal();
  if (!(overview_diagonal > 0.0) || !std::isfinite(overview_diagonal)) {
    throw SketchError("the sheet overview has no extent");
  }
  double scale = *diagonal * kLegendFill / overview_diagonal;
  if (!frame_box.IsNull()) scale = std::min(scale, FrameFit(app.Math(), overview, rotation, legend, frame_box));
  app.SetTransform(legend.origin, legend.frame_centre, scale * 1000.0);
  return legend;
}

void AddLabel(app::Workspace& workspace, const Legend& legend, const HostCoord& at, const std::string& key,
              const std::string& block, double height) {
  const std::string number = SheetNumber(key, block);
  if (number.empty()) return;
  HostApp& app = workspace.Host();
  app.AddObject(app.MakeTextObject(at, number, 0, 1, height, 0.0, "M", legend.layer));
}

// Hatches the legend areas named `name`.
void HatchCurrentSheet(app::Workspace& workspace, const Legend& legend, const std::string& name, double scale) {
  HostApp& app = workspace.Host();
  std::vector<HostObject> current;
  {
    host::HostScan scan =
        app.BeginScan(std::nullopt, host::HostEnumSet{legend.layer}, host::HostEnumSet{host::kTypePolyline});
    HostObject area;
    while (scan.NextObject(area)) {
      if (area.Name() == name) current.push_back(std::move(area));
    }
  }
  for (const HostObject& area : current) HatchLegendSheet(workspace, area, scale);
}

void DrawFit(app::Workspace& workspace, const SheetOverview& overview, const Rotation& rotation,
             const std::string& block, const std::string& giscode) {
  HostApp& app = workspace.Host();
  const Legend legend = PrepareLegend(workspace, overview, rotation);
  if (overview.outlines.size() > 1) {
    for (const OverviewEntry& entry : overview.entries) {
      try {
        const HostComplexPoly outline =
            rotation.rotated ? Turned(app.Math(), legend.origin, entry.outline, rotation.angle) : entry.outline;
        const std::string name = SheetName(entry.key);
        HostObject sheet = app.MakePolylineObject(name, kLegendClosedArea, legend.layer, 0, 0.0, HostPolyline());
        sheet.SetComplexPolygon(outline);
        app.TransformObject(legend.frame_centre, sheet);
        workspace.Ui().Log(name);
        AddLabel(workspace, legend, sheet.Polyline().Centroid(), entry.key, block, kFitLabelHeight);
        app.MakeComplexObject(app.MakePolylineObject(name, kLegendClosedArea, legend.layer, 0, 0.0, HostPolyline()),
                              sheet.ComplexPolygon());
      } catch (const std::exception&) {
        // This sheet stays out of the map; the others are drawn.
      }
    }
  }
  if (workspace.Profile().Flag(setting::kLejantSol)) HatchCurrentSheet(workspace, legend, SheetName(giscode), 1.0);
}

void DrawKeep(app::Workspace& workspace, const SheetOverview& overview, const Rotation& rotation,
              const std::string& block, const std::string& giscode, double scale) {
  HostApp& app = workspace.Host();
  const Legend legend = PrepareLegend(workspace, overview, rotation);
  if (overview.outlines.size() <= 1) return;
  const bool hatch = workspace.Profile().Flag(setting::kLejantSol);
  const std::string current = SheetName(giscode);
  for (std::size_t i = 0; i < overview.outlines.size() && i < overview.entries.size(); ++i) {
    try {
      const OverviewEntry& entry = overview.entries[i];
      const HostPolyline outline = rotation.rotated
                                       ? Turned(app.Math(), legend.origin, overview.outlines[i], rotation.angle)
                                       : overview.outlines[i];
      const std::string name = SheetName(entry.key);
      HostObject sheet = app.MakePolylineObject(name, kLegendClosedArea, legend.layer, 0, kKeepOutlineWidth, outline);
      app.TransformObject(legend.frame_centre, sheet);
      sheet.SetGisKey(entry.key);
      sheet.SetTag(entry.name);
      app.AddObject(sheet);
      AddLabel(workspace, legend, sheet.Polyline().Centroid(), entry.key, block, kKeepLabelHeight * scale);
      if (hatch && name == current) HatchLegendSheet(workspace, sheet, scale);
    } catch (const std::exception&) {
      // This sheet stays out of the map; the others are drawn.
    }
  }
}

}  // namespace

void DrawSheetLegend(app::Workspace& workspace, const SheetOverview& overview, const Rotation& rotation,
                     const std::string& block, const std::string& giscode) {
  try {
    DrawFit(workspace, overview, rotation, block, giscode);
  } catch (const std::exception&) {
    // The legend is left as far as it was drawn, without a message.
  }
}

void DrawSheetLegendAtSheet(app::Workspace& workspace, const SheetOverview& overview, const Rotation& rotation,
                            const std::string& block, const std::string& giscode, double scale) {
  try {
    DrawKeep(workspace, overview, rotation, block, giscode, scale);
  } catch (const std::exception&) {
    // The legend is left as far as it was drawn, without a message.
  }
}

}  // namespace kroki::sketch
