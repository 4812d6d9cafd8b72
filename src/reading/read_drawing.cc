#include "reading/read_drawing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/names.h"
#include "host/host_app.h"
#include "host/prepared_ring.h"
#include "host/split.h"

namespace kroki::reading {

using db::Statement;
using host::HostCoord;
using host::HostEnumSet;
using host::HostObject;
using host::HostPolyline;
using host::HostWorldType;

namespace {

constexpr const char* kStartLine = "Proje bilgileri okunuyor...";
constexpr const char* kEndLine = "Geometriler Yazıldı";
constexpr int kProgressEvery = 200;  // objects between progress reports

// The largest coordinate (absolute, metres, X and Y alike) an outline may
// have. The national grid's zones hold northings of about 3,900,000 to
// 4,700,000 and eastings of 0 to 1,000,000, some sources write the zone in
// front of the easting (35,500,000), and sample and test drawings use
// local coordinates around 0, negative ones too. A value beyond 1e8 m is
// none of these but a slip (a vertex at 1e300): its area would go into
// the tables, the reports and the exports as a figure of 1e301 m².
constexpr double kCoordinateLimit = 1e8;

double Round2(double value) { return std::round(value * 100.0) / 100.0; }

bool InRange(const HostCoord& p) {
  return std::fabs(p.X()) <= kCoordinateLimit && std::fabs(p.Y()) <= kCoordinateLimit;  // NaN is not
}

// The first vertex, outer rings first and holes after, that is (or is
// not, with in_range false) within the coordinate range.
std::optional<HostCoord> FirstVertex(const host::HostComplexPoly& area, bool in_range) {
  for (const auto* rings : {&area.OuterRings(), &area.Holes()}) {
    for (const HostPolyline& ring : *rings) {
      for (const HostCoord& p : ring.Vertices()) {
        if (InRange(p) == in_range) return p;
      }
    }
  }
  return std::nullopt;
}

// A coordinate for the log: two decimals; one too large for them in the
// shortest form that reads back the same ("1e+300").
std::string CoordinateText(double value) {
  char buffer[64];
  const std::to_chars_result fixed = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  if (fixed.ec == std::errc()) return std::string(buffer, fixed.ptr);
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// Where a faulty object is, appended to its log line: its layer, its
// drawing index and, when known, a vertex (X the northing first).
std::string Whereabouts(const std::string& layer, int index, const std::optional<HostCoord>& at) {
  std::string text = " (Tabaka: " + layer + ", Obje No: " + std::to_string(index);
  if (at) text += ", X: " + CoordinateText(at->X()) + ", Y: " + CoordinateText(at->Y());
  return text + ")";
}

// Shortest and longest distance between consecutive vertices, without the
// closing edge (unless the ring repeats its first vertex at the end).
struct EdgeRange {
  double shortest = 0.0;
  double longest = 0.0;
};

EdgeRange EdgeLengths(const host::HostMath& math, const HostPolyline& ring) {
  EdgeRange range;
  for (int i = 1; i < ring.VertexCount(); ++i) {
    const double d = math.Distance(ring.Vertex(i - 1), ring.Vertex(i), 0);
    if (i == 1 || d < range.shortest) range.shortest = d;
    if (i == 1 || d > range.longest) range.longest = d;
  }
  return range;
}

// An old parcel number is shown in parentheses unless it carries its own
// mark ("^" or "(").
std::string WrapOldParcelNo(const std::string& value) {
  if (value.empty() || value.find('^') != std::string::npos || value.find('(') != std::string::npos) return value;
  return "(" + value + ")";
}

// The statements of one read, prepared once.
struct Writers {
  explicit Writers(db::Database& database)
      : ada(database.Prepare("INSERT INTO ada (adi, alan, uzunluk) VALUES (?1, ?2, ?3)")),
        parcel(database.Prepare(
            "INSERT INTO ParselGeo (ADI, ADA, PARSEL, ALAN, TALAN, ALANNOKTA, MINKENAR, MAXKENAR, OBJPOS, bboxalan, "
            "bboxcll, bboxcur, linesay, yazisay, noktasay, yapisay, kroki, NITELIK, MALIK, EPARSELNO) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20)")),
        building(database.Prepare(
            "INSERT INTO yapi (ADA, PARSEL, ADI, ALAN, NOKTASAY, MINKENAR, MAXKENAR, OBJPOS, TABAKA, mx, my) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)")),
        overlap(database.Prepare(
            "INSERT INTO binatecavuz (BINAADI, OVRALANADI, OVRALANTBK, OVERM) VALUES (?1, ?2, ?3, ?4)")),
        // A name the list holds already (the list may hold a name more
        // than once, so no key keeps it out) is not added again.
        neighbour(database.Prepare("INSERT INTO tblListeKomsuAd (KOMSU_ADI, KOMSU_RAPOR_ADI) SELECT ?1, '' "
                                   "WHERE NOT EXISTS (SELECT 1 FROM tblListeKomsuAd WHERE KOMSU_ADI = ?1)")) {}

  Statement ada;
  Statement parcel;
  Statement building;
  Statement overlap;
  Statement neighbour;
};

class Reader {
 public:
  explicit Reader(app::Workspace& workspace)
      : ws_(workspace), host_(workspace.Host()), roles_(workspace.Roles()), ui_(workspace.Ui()) {}

  ReadSummary Run();

 private:
  int LayerIndex(const std::string& name) const { return name.empty() ? -1 : host_.Layers().IndexOf(name); }
  std::string LayerName(int index) {
    return host_.Layers().Exists(index) ? host_.Layers().LayerAt(index).Name() : std::string();
  }
  void ReadBlock(const HostObject& block, const HostPolyline& ring);
  void ReadParcel(const HostObject& parcel, int index, const HostPolyline& ring, const EdgeRange& edges);
  void ReadBuilding(const HostObject& building, int index, const HostPolyline& ring, const EdgeRange& edges);
  bool OutOfRange(const HostObject& object, int index);
  void AddNeighbourNames();
  void Faulty(const HostObject& object, const std::string& line) { Faulty(object.Extent(), line); }
  void Faulty(const std::optional<HostWorldType>& window, const std::string& line) {
    if (window) host_.ZoomWindow(*window, -1);
    ui_.Log(line);
    ++summary_.failed_objects;
  }

  app::Workspace& ws_;
  host::HostApp& host_;
  db::RoleVariables& roles_;
  app::UiPort& ui_;
  std::unique_ptr<Writers> writers_;
  int block_layer_ = -1;
  int parcel_layer_ = -1;
  int owner_layer_ = -1;
  int quality_layer_ = -1;
  int old_number_layer_ = -1;
  bool old_number_from_points_ = false;
  // A ring of many vertices among the areas a building is compared with,
  // made ready once: most buildings in its box lie wholly outside it, which
  // its index tells without a geometry operation on all its vertices.
  struct ManyVertexRing {
    explicit ManyVertexRing(HostPolyline outline) : ring(std::move(outline)), prepared(ring) {}
    HostPolyline ring;
    host::PreparedRing prepared;
  };
  // Whether the building's ring lies wholly outside area (drawing index
  // index), as far as its index tells; false for areas of few vertices.
  bool WhollyOutside(const HostPolyline& building, int index, const HostObject& area);

  HostEnumSet interior_layers_;
  HostEnumSet overlap_layers_;
  std::unordered_map<int, std::unique_ptr<ManyVertexRing>> many_vertex_rings_;
  ReadSummary summary_;
};

bool Reader::WhollyOutside(const HostPolyline& building, int index, const HostObject& area) {
  constexpr int kManyVertices = 4096;
  if (area.VertexCount() < kManyVertices || building.VertexCount() == 0) return false;
  std::unique_ptr<ManyVertexRing>& slot = many_vertex_rings_[index];
  if (!slot) {
    HostPolyline ring = area.Polyline();
    ring.SetClosed(true);
    slot = std::make_unique<ManyVertexRing>(std::move(ring));
  }
  // No edge of the area within the building's box: the building lies
  // wholly inside the area or wholly outside it, as its first vertex does.
  return !slot->prepared.BoundaryMeets(building.Extent()) && !slot->prepared.ContainsPoint(building.Vertex(0));
}

ReadSummary Reader::Run() {
  ws_.SetDrawingRead(true);
  ui_.Log(kStartLine);
  ws_.ResolveRoles();

  db::Database& database = ws_.Database();
  db::Transaction transaction(database);
  for (const char* table : {db::table::kAda, db::table::kParselGeo, db::table::kYapi, db::table::kBinaTecavuz,
                            db::table::kParselBBdetay, db::table::kParselKume}) {
    database.Exec(std::string("DELETE FROM ") + db::QuoteIdentifier(table));
  }
  writers_ = std::make_unique<Writers>(database);

  // Scan sets. The outline layers hold only layers that exist; when none
  // does, the −1 keeps the scan from taking every layer.
  block_layer_ = LayerIndex(roles_.RoleBlockLayer);
  parcel_layer_ = LayerIndex(roles_.RoleParcelLayer);
  HostEnumSet outline_layers;
  for (int index : {block_layer_, parcel_layer_, LayerIndex(roles_.RoleRegBuildingLayer),
                    LayerIndex(roles_.RoleUnregBuildingLayer), LayerIndex(roles_.RoleRuinBuildingLayer)}) {
    if (index >= 0) outline_layers.Add(index);
  }
  if (outline_layers.Empty()) outline_layers.Add(-1);
  owner_layer_ = LayerIndex(roles_.RoleOwnerLayer);
  quality_layer_ = LayerIndex(roles_.RoleQualityLayer);
  old_number_layer_ = LayerIndex(roles_.RoleOldParcelNoLayer);
  // The text layers join the sketch layers (and stay there until the next
  // role resolution).
  roles_.SketchLayerSet.Add(owner_layer_);
  roles_.SketchLayerSet.Add(quality_layer_);
  roles_.SketchLayerSet.Add(old_number_layer_);
  interior_layers_ = roles_.SketchLayerSet;
  overlap_layers_ = roles_.NeighbourLayerSet;
  overlap_layers_.Add(parcel_layer_);
  old_number_from_points_ = ws_.Profile().Flag("EParselNokta");

  host_.ProgressBegin(kStartLine, 0);
  int seen = 0;
  {
    host::HostScan scan = host_.BeginScan(std::nullopt, outline_layers, HostEnumSet{host::kTypePolyline});
    HostObject object;
    while (scan.NextObject(object)) {
      if (object.VertexCount() < 1) continue;
      const int index = scan.CurrentIndex();
      if (OutOfRange(object, index)) continue;
      HostPolyline ring = object.Polyline();
      ring.SetClosed(true);
      const EdgeRange edges = EdgeLengths(host_.Math(), ring);
      if (object.LayerIndex() == block_layer_) {
        ReadBlock(object, ring);
      } else if (object.LayerIndex() == parcel_layer_) {
        ReadParcel(object, index, ring, edges);
      } else {
        ReadBuilding(object, index, ring, edges);
      }
      if (++seen % kProgressEvery == 0) {
        host_.ProgressStep(seen);
        ui_.ProcessEvents();
      }
    }
  }
  host_.ProgressEnd();
  AddNeighbourNames();
  transaction.Commit();
  ws_.FillBlockList();
  ui_.Log(kEndLine);
  return summary_;
}

// An outline with a coordinate beyond the range (or not a number) is a
// faulty object: logged with the offending vertex and the object's place,
// no row. The view goes to a vertex within the range, if there is one.
bool Reader::OutOfRange(const HostObject& object, int index) {
  const std::optional<HostCoord> stray = FirstVertex(object.ComplexPolygon(), false);
  if (!stray) return false;
  const std::optional<HostCoord> found_at = FirstVertex(object.ComplexPolygon(), true);
  std::optional<HostWorldType> window;
  if (found_at) {
    constexpr double kAround = 10.0;  // m either side of the vertex shown
    window = HostWorldType(HostCoord(found_at->X() - kAround, found_at->Y() - kAround),
                           HostCoord(found_at->X() + kAround, found_at->Y() + kAround));
  }
  const std::string layer = LayerName(object.LayerIndex());
  Faulty(window, layer + "__Tabakasındaki " + object.Name() +
                     "__ adlı obje hatalı!!! Koordinat aralık dışında (X: " + CoordinateText(stray->X()) +
                     ", Y: " + CoordinateText(stray->Y()) + ")" + Whereabouts(layer, index, found_at));
  return true;
}

void Reader::ReadBlock(const HostObject& block, const HostPolyline& ring) {
  try {
    writers_->ada.BindAll(block.Name(), block.Area(), ring.Length(true)).Run();
    ++summary_.blocks;
  } catch (const std::exception&) {
    Faulty(block, roles_.RoleBlockLayer + "__Tabakasındaki " + block.Name() + "__ adlı obje hatalı!!!");
  }
}

void Reader::ReadParcel(const HostObject& parcel, int index, const HostPolyline& ring, const EdgeRange& edges) {
  try {
    int points = 0;
    int lines = 0;
    int texts = 0;
    int outlines = 0;
    std::string owner;
    std::string quality;
    std::string old_number;
    {
      // Every object in the parcel's box is asked about, the parcel itself
      // among them: a parcel of many vertices answers from an index.
      const host::PreparedRing inside(ring);
      host::HostScan inner =
          host_.BeginScan(parcel.Extent(), interior_layers_,
                          HostEnumSet{host::kTypePolyline, host::kTypeLine, host::kTypePoint, host::kTypeText});
      HostObject q;
      while (inner.NextObject(q)) {
        switch (q.TypeCode()) {
          case host::kTypePoint:
            if (!inside.ContainsPoint(q.Point1())) break;
            ++points;
            if (old_number_from_points_ && q.LayerIndex() == old_number_layer_ && old_number.empty()) {
              old_number = q.Name();
            }
            break;
          case host::kTypeLine:
            if (!inside.ContainsPoint(q.Point1()) || !inside.ContainsPoint(q.Point2())) break;
            ++lines;
            if (!q.Tag().empty() || !q.GisKey().empty()) {
              q.SetTag("");
              q.SetGisKey("");
              host_.ReplaceObject(inner.CurrentIndex(), q);
              ++summary_.lines_cleared;
            }
            break;
          case host::kTypeText: {
            if (!inside.ContainsPoint(host_.TextAnchor(q))) break;
            const int layer = q.LayerIndex();
            if (layer == owner_layer_ && owner.empty()) owner = q.TextValue();
            if (layer == quality_layer_ && quality.empty()) quality = q.TextValue();
            if (!old_number_from_points_ && layer == old_number_layer_ && old_number.empty()) {
              old_number = q.TextValue();
            }
            ++texts;
            break;
          }
          case host::kTypePolyline:
            if (inside.Contains(q.Polyline())) ++outlines;
            break;
          default:
            break;
        }
      }
    }
    old_number = WrapOldParcelNo(old_number);

    const std::string& name = parcel.Name();
    const std::size_t slash = name.find('/');
    const std::string block = slash == std::string::npos ? std::string() : name.substr(0, slash);
    const std::string number = slash == std::string::npos ? std::string() : name.substr(slash + 1);
    if (block.empty() || number.empty()) {
      // Often the name is empty altogether: the layer, the drawing index
      // and a corner are what the surveyor finds the object by.
      ui_.Log(name + " Adlı obje Hatalı" + Whereabouts(LayerName(parcel.LayerIndex()), index, ring.Vertex(0)));
      ++summary_.failed_objects;
      return;
    }
    const HostWorldType box = ring.Extent();
    const HostCoord low = box.LowerCorner();
    const HostCoord along_x(box.UpperCorner().X(), low.Y());
    const HostCoord along_y(low.X(), box.UpperCorner().Y());
    writers_->parcel
        .BindAll(name, block, number, parcel.Area(), parcel.RegisteredArea(), ring.VertexCount(), edges.shortest,
                 edges.longest, index, box.Area(), host_.Math().Distance(low, along_x, 0),
                 host_.Math().Distance(low, along_y, 0), lines, texts, points, outlines,
                 texts + points + lines + outlines, quality, owner, old_number)
        .Run();
    ++summary_.parcels;
  } catch (const std::exception& e) {
    Faulty(parcel, roles_.RoleParcelLayer + "__Tabakasındaki " + parcel.Name() + "__ Yazılamadı!!!" + e.what());
  }
}

void Reader::ReadBuilding(const HostObject& building, int index, const HostPolyline& ring, const EdgeRange& edges) {
  const std::string layer_name = LayerName(building.LayerIndex());
  try {
    std::vector<std::string> parts;
    host::Split('/', building.Name(), parts);
    if (parts.size() < 3) throw std::runtime_error("the name has fewer than three parts");
    const std::string parcel_name = parts[0] + "/" + parts[1];
    const HostCoord centre = ring.Centroid();
    db::Transaction row(ws_.Database());  // the yapi row goes with its overlaps
    writers_->building
        .BindAll(parts[0], parcel_name, parts[2], building.Area(), ring.VertexCount(), edges.shortest, edges.longest,
                 index, layer_name, centre.X(), centre.Y())
        .Run();
    int overlaps = 0;
    {
      host::HostScan inner = host_.BeginScan(building.Extent(), overlap_layers_, HostEnumSet{host::kTypePolyline});
      HostObject q;
      while (inner.NextObject(q)) {
        if (q.Name() == parcel_name) continue;
        if (WhollyOutside(ring, inner.CurrentIndex(), q)) continue;  // no common part
        host::HostPolyList pieces = host_.NewPolyList();
        ring.BooleanOp(q.Polyline(), host::BoolOp::kIntersection, pieces);
        for (const HostPolyline& piece : pieces.Items()) {
          const double area = Round2(std::fabs(piece.SignedArea()));
          if (area <= 0.0) continue;
          writers_->overlap.BindAll(building.Name(), q.Name(), LayerName(q.LayerIndex()), area).Run();
          ++overlaps;
        }
      }
    }
    row.Commit();
    ++summary_.buildings;
    summary_.overlaps += overlaps;
  } catch (const std::exception&) {
    Faulty(building, layer_name + "__Tabakasındaki " + building.Name() + "__ adlı obje hatalı!!!");
  }
}

void Reader::AddNeighbourNames() {
  // An empty set would mean every layer: without neighbour layers there
  // are no neighbour names.
  if (roles_.NeighbourLayerSet.Empty()) return;
  host::HostScan scan = host_.BeginScan(std::nullopt, roles_.NeighbourLayerSet, HostEnumSet{host::kTypePolyline});
  HostObject q;
  while (scan.NextObject(q)) {
    writers_->neighbour.BindAll(q.Name()).Run();
    summary_.neighbour_names += ws_.Database().Changes();
  }
}

}  // namespace

ReadSummary ReadDrawing(app::Workspace& workspace) { return Reader(workspace).Run(); }

}  // namespace kroki::reading
