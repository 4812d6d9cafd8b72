// DXF import through dxflib. The file is read into memory and checked
// (binary signature, line lengths, group codes, count fields, EOF marker)
// before dxflib sees it, so that a bad file gives a FileError naming the
// file and the line instead of a crash, a runaway allocation or a
// half-read drawing; dxflib then reads the checked bytes from memory.
// Entities with values that are not finite numbers are skipped and listed
// in the document's read problems.
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <unordered_map>
#include <vector>

#include "cadhost/dxf.h"
#include "cadhost/dxf_codepage.h"
#include "cadhost/dxf_text.h"
#include "cadhost/dxf_xdata.h"
#include "host/drawing_units.h"
#include "host/errors.h"
#include "host/numbers.h"

namespace kroki::cadhost {
namespace {

using host::FileError;
using host::HostCoord;
using host::HostObject;
using host::HostPolyline;

constexpr std::string_view kBinarySignature = "AutoCAD Binary DXF";
// dxflib reads lines into a buffer of 1024 bytes with their line end.
constexpr std::size_t kMaxLineLength = 1022;
// Arcs become polylines whose chords stay within this distance of the arc
// (metres), with at least one vertex every kMaxArcStep radians.
constexpr double kArcTolerance = 0.001;
constexpr double kMaxArcStep = 5.0 * std::numbers::pi / 180.0;
constexpr int kMaxArcSegments = 4096;
// Vertices reserved ahead for a polyline at most.
constexpr int kMaxVertexReserve = 1 << 16;

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80             ? 1
                       : (lead & 0xE0) == 0xC0 ? 2
                       : (lead & 0xF0) == 0xE0 ? 3
                       : (lead & 0xF8) == 0xF0 ? 4
                                               : 0;
    if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) return false;
    for (int k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0xC0) != 0x80) return false;
    }
    i += static_cast<std::size_t>(length);
  }
  return true;
}

// Points of an arc from start to start + sweep (radians, counter-clockwise
// in DXF coordinates), both ends included, as our coordinates.
void AppendArc(std::vector<HostCoord>& out, double cx, double cy, double z, double radius, double start, double sweep,
               bool skip_first) {
  double step = kMaxArcStep;
  if (radius > kArcTolerance) step = std::min(step, 2.0 * std::acos(1.0 - kArcTolerance / radius));
  // A huge radius makes the step 0 and the count infinite; the count is
  // bounded in doubles before it becomes an int.
  const double wanted = std::ceil(std::fabs(sweep) / step);
  const int segments = !(wanted > 1.0)                                  ? 1
                       : wanted >= static_cast<double>(kMaxArcSegments) ? kMaxArcSegments
                                                                        : static_cast<int>(wanted);
  for (int i = skip_first ? 1 : 0; i <= segments; ++i) {
    const double a = start + sweep * i / segments;
    out.emplace_back(cy + radius * std::sin(a), cx + radius * std::cos(a), z);
  }
}

// One vertex of a polyline as dxflib gives it: DXF coordinates and the
// bulge of the segment that starts there.
struct DxfVertex {
  double x;
  double y;
  double z;
  double bulge;
};

// The vertices of a polyline with its bulged segments turned into arcs.
std::vector<HostCoord> ExpandBulges(const std::vector<DxfVertex>& vertices, bool closed) {
  std::vector<HostCoord> out;
  out.reserve(vertices.size());
  const std::size_t n = vertices.size();
  for (std::size_t i = 0; i < n; ++i) {
    const DxfVertex& a = vertices[i];
    out.emplace_back(a.y, a.x, a.z);
    if (a.bulge == 0.0 || (!closed && i + 1 == n)) continue;
    const DxfVertex& b = vertices[(i + 1) % n];
    const double chord = std::hypot(b.x - a.x, b.y - a.y);
    if (chord == 0.0) continue;
    // Included angle, counter-clockwise positive; the centre lies on the
    // chord's left normal at (chord / 2) / tan(angle / 2) from its middle.
    const double included = 4.0 * std::atan(a.bulge);
    const double radius = chord / (2.0 * std::sin(std::fabs(included) / 2.0));
    const double distance = (chord / 2.0) / std::tan(included / 2.0);
    const double cx = (a.x + b.x) / 2.0 - (b.y - a.y) / chord * distance;
    const double cy = (a.y + b.y) / 2.0 + (b.x - a.x) / chord * distance;
    // A bulge so small (or so near a full turn) that the arc's centre is
    // not a finite point: the segment stays straight.
    if (!std::isfinite(radius) || !std::isfinite(cx) || !std::isfinite(cy)) continue;
    const double start = std::atan2(a.y - cy, a.x - cx);
    std::vector<HostCoord> arc;
    AppendArc(arc, cx, cy, a.z, radius, start, included, true);
    if (!arc.empty()) arc.pop_back();  // the end is the next vertex
    out.insert(out.end(), arc.begin(), arc.end());
  }
  return out;
}

// What the pre-check learnt about a file that dxflib may read.
struct DxfScan {
  // Bytes up to the end of the EOF group: all that dxflib is given.
  std::size_t end = 0;
  // The line of every group 0 or 9, in order: dxflib starts an entity, a
  // table entry or a header variable at each of them.
  std::vector<std::size_t> record_lines;
  // Per record (its position in record_lines): why its values cannot be
  // trusted (a coordinate that is not a finite number), with the line.
  std::unordered_map<std::size_t, std::string> bad_records;
};

// Receives dxflib's callbacks and builds the layers and objects. An entity
// that cannot be made (a value that is not a finite number, a layer or
// object the document refuses) is skipped and listed in the document's
// read problems with the file and line; the rest of the file is read.
class DxfImporter : public DL_CreationAdapter {
 public:
  using DL_CreationAdapter::addMTextChunk;
  using DL_CreationAdapter::setVariableInt;
  using DL_CreationAdapter::setVariableString;

  DxfImporter(Document& document, const std::string& path, const DxfScan& scan)
      : document_(document), path_(path), scan_(scan) {}

  void setVariableString(const std::string& key, const std::string& value, int) override {
    if (key == "$ACADVER") {
      utf8_ = value.size() >= 6 && value.compare(0, 2, "AC") == 0 && value.substr(0, 6) >= "AC1021";
    } else if (key == "$DWGCODEPAGE") {
      page_ = DxfCodePageFromName(value);
      page_declared_ = true;
    }
  }

  // The drawing's units; codes other than metres and millimetres leave
  // the coordinates as metres.
  void setVariableInt(const std::string& key, int value, int) override {
    if (key != "$INSUNITS") return;
    if (const std::optional<host::DrawingUnits> units = host::DrawingUnitsOfCode(value)) document_.SetUnits(*units);
  }

  void addLayer(const DL_LayerData& data) override;
  void AddLayer(const DL_LayerData& data);
  void addBlock(const DL_BlockData&) override { in_block_ = true; }
  void endBlock() override { in_block_ = false; }
  void addPoint(const DL_PointData& data) override;
  void addLine(const DL_LineData& data) override;
  void addArc(const DL_ArcData& data) override;
  void addCircle(const DL_CircleData& data) override;
  void addPolyline(const DL_PolylineData& data) override;
  void addVertex(const DL_VertexData& data) override;
  void endEntity() override { FinishPolyline(); }
  void endSequence() override { FinishPolyline(); }
  void addInsert(const DL_InsertData& data) override;
  void addText(const DL_TextData& data) override;
  void addMText(const DL_MTextData& data) override;
  void addMTextChunk(const std::string& text) override { mtext_chunks_ += text; }
  void addXDataApp(const std::string& app) override { in_our_xdata_ = host::AsciiUpper(app) == kDxfAppName; }
  void addXDataString(int code, const std::string& value) override {
    if (in_our_xdata_ && code == 1000) xdata_.push_back(value);
  }
  // Called by dxflib after every entity, table entry and variable: XDATA
  // and MTEXT chunks belong to the one just handled.
  void endSection() override {
    ++records_handled_;
    xdata_.clear();
    in_our_xdata_ = false;
    mtext_chunks_.clear();
  }

  // dxflib reads from a stream here and reports no groups.
  void processCodeValuePair(unsigned int, const std::string&) override {}

 private:
  // True for entities we skip: block definitions and paper space.
  bool Skipped() { return in_block_ || getAttributes().isInPaperSpace(); }
  DxfCodePage PageOf(std::string_view raw) const {
    if (utf8_) return DxfCodePage::kUtf8;
    if (page_declared_) return page_;
    return IsValidUtf8(raw) ? DxfCodePage::kUtf8 : DxfCodePage::kLatin1;
  }
  std::string Decode(std::string_view raw) const { return DecodeDxfString(raw, PageOf(raw)); }
  DxfXData TakeXData() const {
    return DxfXData::Decode(xdata_, utf8_ ? DxfCodePage::kUtf8 : (page_declared_ ? page_ : DxfCodePage::kLatin1));
  }
  int LayerIndexOf(const std::string& raw_name);
  // An object of the type with the common attributes of the current entity.
  HostObject NewObject(int type, const DxfXData& xdata);
  // True when the entity lies in a plane mirrored against the drawing's
  // (extrusion 0,0,-1): its OCS x runs against the world's.
  bool Mirrored() { return getExtrusion()->getDirection()[2] < 0.0; }
  void FinishPolyline();
  // Adds an object to the document; returns its drawing index (0 after an
  // error, which is recorded).
  int Store(const HostObject& object) { return Store(object, LineOf(CurrentRecord())); }
  int Store(const HostObject& object, std::size_t line) {
    try {
      return document_.Add(object);
    } catch (const std::exception& e) {
      RecordError(e, line);
      return 0;
    }
  }

  // The record whose callbacks run now: dxflib hands an entity over when
  // the group 0 after it arrives, before it calls endSection() for it.
  std::size_t CurrentRecord() const { return records_handled_ == 0 ? 0 : records_handled_ - 1; }
  std::size_t LineOf(std::size_t record) const {
    return record < scan_.record_lines.size() ? scan_.record_lines[record] : 0;
  }
  // Why the current record's values cannot be used, or null.
  const std::string* BadValues() const {
    const auto it = scan_.bad_records.find(CurrentRecord());
    return it == scan_.bad_records.end() ? nullptr : &it->second;
  }
  // Lists an entity that is not read: "FILE, line N: KIND not read: why".
  void Skip(const std::string& kind, const std::string& located_reason) {
    document_.AddReadProblem(path_ + ", " + located_reason + "; the " + kind + " was not read");
  }
  // True (and listed) when the current record holds a bad value.
  bool SkipBad(const std::string& kind) {
    const std::string* bad = BadValues();
    if (bad == nullptr) return false;
    Skip(kind, *bad);
    return true;
  }
  void RecordError(const std::exception& e) { RecordError(e, LineOf(CurrentRecord())); }
  void RecordError(const std::exception& e, std::size_t line) {
    document_.AddReadProblem(path_ + ", line " + std::to_string(line) + ": " + e.what());
  }

  Document& document_;
  const std::string& path_;
  const DxfScan& scan_;
  std::size_t records_handled_ = 0;                    // calls of endSection() so far
  std::unordered_map<std::string, int> layers_;        // name in the file -> layer index
  std::unordered_map<std::string, int> layers_upper_;  // the same, names upper-cased
  std::map<std::string, int> groups_;                  // ring group -> drawing index
  std::vector<std::string> xdata_;
  bool in_our_xdata_ = false;
  std::string mtext_chunks_;
  bool in_block_ = false;
  bool utf8_ = false;
  bool page_declared_ = false;
  DxfCodePage page_ = DxfCodePage::kLatin1;

  // The polyline being read (between addPolyline and endEntity).
  bool polyline_open_ = false;
  bool polyline_skipped_ = false;
  bool polyline_closed_ = false;
  double polyline_elevation_ = 0.0;
  bool polyline_mirrored_ = false;
  std::size_t polyline_line_ = 0;  // where the polyline began
  std::string polyline_bad_;       // why one of its vertices cannot be used
  int polyline_layer_ = 0;
  int polyline_colour_ = 0;
  DxfXData polyline_xdata_;
  std::vector<DxfVertex> vertices_;
};

void DxfImporter::addLayer(const DL_LayerData& data) {
  try {
    AddLayer(data);
  } catch (const std::exception& e) {
    RecordError(e);
  }
}

void DxfImporter::AddLayer(const DL_LayerData& data) {
  const DxfXData xdata = TakeXData();
  const int raw_colour = getAttributes().getColor();
  Layer layer;
  layer.name = xdata.Find(dxf_key::kName) ? *xdata.Find(dxf_key::kName) : Decode(data.name);
  layer.on = raw_colour >= 0;
  layer.locked = (data.flags & 4) != 0;
  layer.colour = std::abs(raw_colour);
  if (layer.colour == 0 || layer.colour > 255) layer.colour = 7;
  if (const std::string* colour = xdata.Find(dxf_key::kColour)) layer.colour = ParseInt(*colour).value_or(layer.colour);
  const std::string* properties = xdata.Find(dxf_key::kProperties);
  layer.properties_xml = properties ? *properties : DefaultLayerPropertiesXml(layer.colour);

  int index = layer.name == "0" ? 0 : document_.IndexOfLayer(layer.name);
  if (index < 0) {
    const std::string* wanted = xdata.Find(dxf_key::kLayerIndex);
    const std::optional<int> slot = wanted ? ParseInt(*wanted) : std::nullopt;
    if (slot && *slot > 0 && *slot < kMaxLayerSlots && !document_.LayerExists(*slot)) {
      index = *slot;
      document_.PutLayer(index, layer);
    } else {
      index = document_.AddLayer(layer.name, layer.colour);
    }
  }
  document_.MutableLayerAt(index) = std::move(layer);
  layers_[data.name] = index;
  layers_upper_[host::AsciiUpper(data.name)] = index;
}

int DxfImporter::LayerIndexOf(const std::string& raw_name) {
  if (auto it = layers_.find(raw_name); it != layers_.end()) return it->second;
  const std::string upper = host::AsciiUpper(raw_name);
  if (auto it = layers_upper_.find(upper); it != layers_upper_.end()) return it->second;
  // An entity on a layer the LAYER table lacks: DXF readers make it.
  const std::string name = raw_name.empty() ? std::string("0") : Decode(raw_name);
  int index = 0;
  try {
    if (name != "0") index = document_.AddLayer(name, 7);
  } catch (const std::exception& e) {
    RecordError(e);
  }
  layers_[raw_name] = index;
  layers_upper_[upper] = index;
  return index;
}

HostObject DxfImporter::NewObject(int type, const DxfXData& xdata) {
  HostObject object;
  object.SetTypeCode(type);
  const DL_Attributes attributes = getAttributes();
  object.SetLayer(LayerIndexOf(attributes.getLayer()));
  const int colour = attributes.getColor();
  object.SetColour(colour >= 1 && colour <= 255 ? colour : 0);
  for (const auto& [key, value] : xdata.Entries()) {
    if (key == dxf_key::kName) {
      object.SetName(value);
    } else if (key == dxf_key::kTag) {
      object.SetTag(value);
    } else if (key == dxf_key::kGisKey) {
      object.SetGisKey(value);
    } else if (key == dxf_key::kRegisteredArea) {
      object.SetRegisteredArea(ParseDouble(value).value_or(0.0));
    } else if (key == dxf_key::kColour) {
      object.SetColour(ParseInt(value).value_or(object.Colour()));
    } else if (key == dxf_key::kLineType) {
      object.SetLineType(ParseInt(value).value_or(0));
    } else if (key == dxf_key::kLineWidth) {
      object.SetLineWidth(ParseDouble(value).value_or(0.0));
    } else if (key == dxf_key::kLineScale) {
      object.SetLineScale(ParseDouble(value).value_or(0.0));
    } else if (key == dxf_key::kPointCode) {
      object.SetPointCode(value);
    } else if (key == dxf_key::kTextAttribute) {
      object.SetTextAttribute(ParseInt(value).value_or(0));
    } else if (key == dxf_key::kTextFlag) {
      object.SetTextFlag(ParseInt(value).value_or(0));
    } else if (key == dxf_key::kSymbolFlag) {
      object.SetSymbolFlag(ParseInt(value).value_or(0));
    }
  }
  return object;
}

void DxfImporter::addPoint(const DL_PointData& data) {
  if (Skipped() || SkipBad("point")) return;
  HostObject object = NewObject(host::kTypePoint, TakeXData());
  object.SetPoint1(HostCoord(data.y, data.x, data.z));
  Store(object);
}

void DxfImporter::addLine(const DL_LineData& data) {
  if (Skipped() || SkipBad("line")) return;
  HostObject object = NewObject(host::kTypeLine, TakeXData());
  object.SetPoint1(HostCoord(data.y1, data.x1, data.z1));
  object.SetPoint2(HostCoord(data.y2, data.x2, data.z2));
  Store(object);
}

void DxfImporter::addArc(const DL_ArcData& data) {
  if (Skipped() || SkipBad("arc")) return;
  HostObject object = NewObject(host::kTypePolyline, TakeXData());
  double start = data.angle1 * std::numbers::pi / 180.0;
  double end = data.angle2 * std::numbers::pi / 180.0;
  double cx = data.cx;
  if (Mirrored()) {  // seen from below: x and the sense of rotation flip
    cx = -cx;
    start = std::numbers::pi - start;
    end = std::numbers::pi - end;
  }
  double sweep = end - start;
  if (Mirrored())
    sweep = -(std::fmod(-sweep + 4 * std::numbers::pi, 2 * std::numbers::pi));
  else
    sweep = std::fmod(sweep + 4 * std::numbers::pi, 2 * std::numbers::pi);
  if (sweep == 0.0) sweep = Mirrored() ? -2 * std::numbers::pi : 2 * std::numbers::pi;
  std::vector<HostCoord> points;
  AppendArc(points, cx, data.cy, data.cz, data.radius, start, sweep, false);
  object.SetPolyline(HostPolyline(std::move(points), false));
  Store(object);
}

void DxfImporter::addCircle(const DL_CircleData& data) {
  if (Skipped() || SkipBad("circle")) return;
  HostObject object = NewObject(host::kTypeCircle, TakeXData());
  object.SetPoint1(HostCoord(data.cy, Mirrored() ? -data.cx : data.cx, data.cz));
  object.SetRadius(data.radius);
  Store(object);
}

void DxfImporter::addPolyline(const DL_PolylineData& data) {
  polyline_open_ = true;
  vertices_.clear();
  // Polygon meshes (16) and polyface meshes (64) are not lines.
  polyline_skipped_ = Skipped() || (data.flags & (16 | 64)) != 0;
  if (polyline_skipped_) return;
  polyline_closed_ = (data.flags & 1) != 0;
  polyline_elevation_ = getExtrusion()->getElevation();
  polyline_mirrored_ = Mirrored();
  polyline_xdata_ = TakeXData();
  polyline_layer_ = LayerIndexOf(getAttributes().getLayer());
  polyline_colour_ = getAttributes().getColor();
  polyline_line_ = LineOf(CurrentRecord());
  polyline_bad_ = BadValues() ? *BadValues() : std::string();
  // The count is checked for LWPOLYLINE only; dxflib passes a stale one
  // for old-style polylines. Reserving is only a hint.
  vertices_.reserve(static_cast<std::size_t>(std::min(data.number, static_cast<unsigned>(kMaxVertexReserve))));
}

void DxfImporter::addVertex(const DL_VertexData& data) {
  if (!polyline_open_ || polyline_skipped_) return;
  if (const std::string* bad = BadValues(); bad && polyline_bad_.empty()) polyline_bad_ = *bad;
  const double x = polyline_mirrored_ ? -data.x : data.x;
  vertices_.push_back(
      {x, data.y, data.z != 0.0 ? data.z : polyline_elevation_, polyline_mirrored_ ? -data.bulge : data.bulge});
}

void DxfImporter::FinishPolyline() {
  if (!polyline_open_) return;
  polyline_open_ = false;
  if (polyline_skipped_) return;
  HostPolyline ring(ExpandBulges(vertices_, polyline_closed_), polyline_closed_);
  if (const std::string* heights = polyline_xdata_.Find(dxf_key::kVertexHeights)) {
    std::istringstream in(*heights);
    for (HostCoord& p : ring.MutableVertices()) {
      std::string word;
      if (!(in >> word)) break;
      p.SetZ(ParseDouble(word).value_or(p.Z()));
    }
  }
  const std::string* group = polyline_xdata_.Find(dxf_key::kGroup);
  const std::string* role = polyline_xdata_.Find(dxf_key::kRing);
  const bool hole = role != nullptr && *role == kRingHole;
  if (!polyline_bad_.empty()) {
    // A ring of an area that cannot be read takes the whole area with it.
    if (group != nullptr) {
      if (auto it = groups_.find(*group); it != groups_.end() && it->second != 0 && document_.Exists(it->second)) {
        document_.Delete(it->second);
      }
      groups_[*group] = 0;
    }
    Skip(group != nullptr ? "area" : "polyline", polyline_bad_);
    return;
  }
  if (group != nullptr) {
    if (auto it = groups_.find(*group); it != groups_.end()) {
      if (it->second == 0 || !document_.Exists(it->second)) return;
      HostObject area = document_.Get(it->second);
      host::HostComplexPoly rings = area.ComplexPolygon();
      (hole ? rings.MutableHoles() : rings.MutableOuterRings()).push_back(std::move(ring));
      area.SetComplexPolygon(std::move(rings));
      try {
        document_.Replace(it->second, area);
      } catch (const std::exception& e) {
        RecordError(e, polyline_line_);
      }
      return;
    }
  }
  HostObject object = NewObject(host::kTypePolyline, polyline_xdata_);
  object.SetLayer(polyline_layer_);
  if (!polyline_xdata_.Find(dxf_key::kColour)) {
    object.SetColour(polyline_colour_ >= 1 && polyline_colour_ <= 255 ? polyline_colour_ : 0);
  }
  host::HostComplexPoly rings;
  // Rings are kept as they are: AddOuterRing would close an open polyline.
  if (hole) {
    rings.MutableHoles().push_back(std::move(ring));
  } else if (!ring.Vertices().empty() || group == nullptr) {
    rings.MutableOuterRings().push_back(std::move(ring));
  }
  object.SetComplexPolygon(std::move(rings));
  const int index = Store(object, polyline_line_);
  if (group != nullptr) groups_[*group] = index;
}

void DxfImporter::addInsert(const DL_InsertData& data) {
  if (Skipped() || SkipBad("block reference")) return;
  const DxfXData xdata = TakeXData();
  HostObject object = NewObject(host::kTypeSymbol, xdata);
  object.SetPoint1(HostCoord(data.ipy, Mirrored() ? -data.ipx : data.ipx, data.ipz));
  // Our blocks are SYM<n>; foreign blocks with a number for a name give
  // that number, any other block symbol 0.
  std::string_view name(data.name);
  if (name.size() > 3 && host::AsciiUpper(std::string(name.substr(0, 3))) == "SYM") name.remove_prefix(3);
  object.SetSymbolNo(ParseInt(name).value_or(0));
  object.SetSymbolSize(data.sx);
  if (const std::string* size = xdata.Find(dxf_key::kSymbolSize))
    object.SetSymbolSize(ParseDouble(*size).value_or(0.0));
  object.SetSymbolAngle(data.angle * std::numbers::pi / 180.0);
  if (const std::string* angle = xdata.Find(dxf_key::kAngle)) object.SetSymbolAngle(ParseDouble(*angle).value_or(0.0));
  Store(object);
}

void DxfImporter::addText(const DL_TextData& data) {
  if (Skipped() || SkipBad("text")) return;
  const DxfXData xdata = TakeXData();
  HostObject object = NewObject(host::kTypeText, xdata);
  const DxfTextAlignment alignment{data.hJustification, data.vJustification};
  const bool at_alignment_point = UsesAlignmentPoint(alignment) && !std::isnan(data.apx) && !std::isnan(data.apy);
  double x = at_alignment_point ? data.apx : data.ipx;
  const double y = at_alignment_point ? data.apy : data.ipy;
  const double z = at_alignment_point && !std::isnan(data.apz) ? data.apz : data.ipz;
  if (Mirrored()) x = -x;
  object.SetPoint1(HostCoord(y, x, z));
  object.SetTextHeight(data.height);
  object.SetTextAngle(data.angle);
  object.SetJustification(JustificationOfTextAlignment(alignment));
  object.SetText(DecodeSpecialCodes(Decode(data.text)));
  if (const std::string* text = xdata.Find(dxf_key::kText)) object.SetText(*text);
  if (const std::string* code = xdata.Find(dxf_key::kJustification)) object.SetJustification(*code);
  if (const std::string* angle = xdata.Find(dxf_key::kAngle)) object.SetTextAngle(ParseDouble(*angle).value_or(0.0));
  Store(object);
}

void DxfImporter::addMText(const DL_MTextData& data) {
  if (Skipped() || SkipBad("text")) return;
  const DxfXData xdata = TakeXData();
  HostObject object = NewObject(host::kTypeText, xdata);
  object.SetPoint1(HostCoord(data.ipy, Mirrored() ? -data.ipx : data.ipx, data.ipz));
  object.SetTextHeight(data.height);
  // dxflib's angle from the direction vector loses its quadrant.
  const bool has_direction = data.dirx != 0.0 || data.diry != 0.0;
  object.SetTextAngle(has_direction ? std::atan2(data.diry, data.dirx) : data.angle);
  object.SetJustification(JustificationOfMTextAttachment(data.attachmentPoint));
  object.SetText(DecodeSpecialCodes(PlainMText(Decode(mtext_chunks_ + data.text))));
  if (const std::string* text = xdata.Find(dxf_key::kText)) object.SetText(*text);
  Store(object);
}

// The file in memory; FileError when it cannot be read.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FileError(path + ": cannot open the DXF file (missing or not readable)");
  std::string data;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) throw FileError(path + ": cannot read the DXF file");
  data.resize(static_cast<std::size_t>(size));
  in.seekg(0, std::ios::beg);
  in.read(data.data(), size);
  if (!in) throw FileError(path + ": cannot read the DXF file");
  return data;
}

std::string Where(const std::string& path, std::size_t line) { return path + ", line " + std::to_string(line) + ": "; }

std::string Excerpt(std::string_view text) {
  std::string out(text.substr(0, 40));
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  }
  return text.size() > 40 ? out + "..." : out;
}

// The largest count dxflib may be given: it multiplies counts by up to 4
// in int arithmetic.
constexpr long kMaxDxfCount = std::numeric_limits<int>::max() / 4;

// A count field of an entity that dxflib sizes a buffer from or loops
// over: the entity type and the group code.
bool IsCountField(std::string_view entity, int code) {
  if (entity == "LWPOLYLINE") return code == 90;
  if (entity == "SPLINE") return code == 72 || code == 73 || code == 74;
  if (entity == "LEADER") return code == 76;
  if (entity == "HATCH") return code == 91 || code == 93 || code == 95 || code == 96 || code == 97;
  return false;
}

// Group codes whose values dxflib reads as floating-point numbers.
bool IsRealCode(int code) {
  return (code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
         (code >= 460 && code <= 469) || (code >= 1010 && code <= 1059);
}

// Why a value of a real group is not a finite number, or "" when it is.
// dxflib reads such values as 0 or as the largest double; it also accepts
// a decimal comma.
std::string RealValueFault(std::string_view text) {
  std::string value(text);
  std::replace(value.begin(), value.end(), ',', '.');
  std::string_view trimmed(value);
  while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t')) trimmed.remove_prefix(1);
  while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.remove_suffix(1);
  if (!trimmed.empty() && trimmed.front() == '+') trimmed.remove_prefix(1);
  double number = 0.0;
  const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
  if (trimmed.empty() || end != trimmed.data() + trimmed.size() ||
      (error != std::errc() && error != std::errc::result_out_of_range)) {
    return "is not a number";
  }
  if (error == std::errc::result_out_of_range) {
    // Too small is read as 0, which is what it means; too large is not.
    const double magnitude = host::ParseDoubleSaturating(trimmed).value_or(0.0);
    if (std::fabs(magnitude) >= 1.0) return "is too large for a number";
    return "";
  }
  if (!std::isfinite(number)) return "is not a finite number";
  return "";
}

// Checks that dxflib can read the file safely: not binary, no NUL bytes,
// lines of at most kMaxLineLength bytes, pairs of lines whose first is a
// group code, an EOF group, and every count field within what the rest of
// its entity holds (dxflib allocates what a count says, and overflows int
// for large ones). Throws FileError naming the file and line otherwise.
// Values that are not finite numbers mark their record as bad: the
// importer skips and lists it.
DxfScan Prescan(const std::string& path, const std::string& data) {
  if (data.compare(0, kBinarySignature.size(), kBinarySignature) == 0) {
    throw FileError(path + ": binary DXF files cannot be read; save the drawing as ASCII DXF");
  }
  std::size_t pos = 0;
  std::size_t line = 0;
  const auto next_line = [&](std::string_view& text) {
    if (pos >= data.size()) return false;
    std::size_t end = data.find('\n', pos);
    if (end == std::string::npos) end = data.size();
    text = std::string_view(data).substr(pos, end - pos);
    pos = end + 1;
    ++line;
    // dxflib drops every carriage return at the end of a line.
    while (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (text.size() > kMaxLineLength) {
      throw FileError(Where(path, line) + "line too long (" + std::to_string(text.size()) +
                      " bytes; DXF lines may have at most " + std::to_string(kMaxLineLength) + ")");
    }
    // dxflib reads lines as C strings: a NUL byte would end the value
    // early or, at the start, keep the previous line's value.
    if (text.find('\0') != std::string_view::npos) throw FileError(Where(path, line) + "NUL byte in the line");
    return true;
  };

  // Count fields of the current record whose bound is known only at its
  // end: their value, line and the groups of the record before them.
  struct PendingCount {
    int code;
    long value;
    std::size_t line;
    std::size_t groups_before;
  };
  std::vector<PendingCount> pending;
  std::string entity;  // type of the current record
  std::size_t groups_in_record = 0;
  // LWPOLYLINE: dxflib stores a bulge (42) at the vertex last started by a
  // 10 after a positive count (90); before that it writes before its
  // buffer.
  bool lw_vertex_started = false;
  long lw_count = 0;
  const auto close_record = [&] {
    for (const PendingCount& count : pending) {
      const std::size_t following = groups_in_record - count.groups_before;
      if (count.value > static_cast<long>(following)) {
        throw FileError(Where(path, count.line) + entity + " count (group " + std::to_string(count.code) + ") of " +
                        std::to_string(count.value) + " exceeds the " + std::to_string(following) +
                        " groups that follow in the entity");
      }
    }
    pending.clear();
    groups_in_record = 0;
    lw_vertex_started = false;
    lw_count = 0;
  };

  DxfScan scan;
  std::string_view code_text;
  std::string_view value_text;
  while (next_line(code_text)) {
    const std::size_t code_line = line;
    std::string_view trimmed = code_text;
    while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t')) trimmed.remove_prefix(1);
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.remove_suffix(1);
    const std::optional<int> code = ParseInt(trimmed);
    if (!code || *code < 0) {
      throw FileError(Where(path, code_line) + "group code expected, found \"" + Excerpt(code_text) + "\"");
    }
    if (!next_line(value_text)) {
      throw FileError(Where(path, code_line) + "group code " + std::to_string(*code) +
                      " has no value (the file is cut short)");
    }
    if (*code == 0 || *code == 9) {
      close_record();
      if (*code == 0 && value_text == "EOF") {
        scan.end = pos;
        scan.record_lines.push_back(code_line);
        return scan;
      }
      scan.record_lines.push_back(code_line);
      entity = value_text.empty() || value_text.front() == '$' ? std::string() : std::string(value_text);
      continue;
    }
    ++groups_in_record;
    if (IsCountField(entity, *code)) {
      // dxflib reads counts with strtol and keeps an int.
      errno = 0;
      const std::string value(value_text);
      const long count = std::strtol(value.c_str(), nullptr, 10);
      if (errno == ERANGE || count > kMaxDxfCount || count < std::numeric_limits<int>::min()) {
        throw FileError(Where(path, code_line) + entity + " count (group " + std::to_string(*code) + ") of " +
                        Excerpt(value_text) + " is out of range");
      }
      pending.push_back({*code, count, code_line, groups_in_record});
      if (entity == "LWPOLYLINE") {
        lw_count = count;
        lw_vertex_started = false;
      }
    } else if (entity == "LWPOLYLINE" && *code == 10) {
      lw_vertex_started = lw_vertex_started || lw_count > 0;
    } else if (entity == "LWPOLYLINE" && *code == 42 && !lw_vertex_started) {
      throw FileError(Where(path, code_line) + "LWPOLYLINE bulge (group 42) before its vertex count and first vertex");
    }
    if (IsRealCode(*code) && !scan.record_lines.empty()) {
      const std::size_t record = scan.record_lines.size() - 1;
      if (!scan.bad_records.contains(record)) {
        const std::string fault = RealValueFault(value_text);
        if (!fault.empty()) {
          scan.bad_records[record] = "line " + std::to_string(code_line + 1) + ": \"" + Excerpt(value_text) +
                                     "\" (group " + std::to_string(*code) + ") " + fault;
        }
      }
    }
  }
  throw FileError(path + ": no EOF group at the end (the file is cut short or not a DXF file)");
}

// A read-only stream over bytes in memory.
class MemoryBuffer : public std::streambuf {
 public:
  MemoryBuffer(const char* data, std::size_t size) {
    char* begin = const_cast<char*>(data);  // never written: the buffer is only read
    setg(begin, begin, begin + size);
  }
};

}  // namespace

std::unique_ptr<Document> ReadDxf(const std::string& path) {
  const std::string data = ReadWholeFile(path);
  const DxfScan scan = Prescan(path, data);
  auto document = std::make_unique<Document>();
  document->Reserve(scan.record_lines.size());
  // dxflib reads exactly the bytes that were checked, up to the EOF group.
  MemoryBuffer buffer(data.data(), scan.end);
  std::istream stream(&buffer);
  DL_Dxf dxf;
  DxfImporter importer(*document, path, scan);
  dxf.in(stream, &importer);
  document->SetPath(path);
  return document;
}

}  // namespace kroki::cadhost
