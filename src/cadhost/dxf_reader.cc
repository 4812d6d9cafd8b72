// DXF import through dxflib. The file is read into memory and checked
// (binary signature, line lengths, group codes, EOF marker) before dxflib
// sees it, so that a bad file gives a FileError naming the file and the
// line instead of a crash or a half-read drawing; the checked groups are
// then handed to dxflib one by one.
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "cadhost/dxf.h"
#include "cadhost/dxf_codepage.h"
#include "cadhost/dxf_text.h"
#include "cadhost/dxf_xdata.h"
#include "host/errors.h"

namespace kroki::cadhost {
namespace {

using host::FileError;
using host::HostCoord;
using host::HostObject;
using host::HostPolyline;

constexpr double kPi = 3.14159265358979323846;
constexpr std::string_view kBinarySignature = "AutoCAD Binary DXF";
// dxflib reads lines into a buffer of 1024 bytes with their line end.
constexpr std::size_t kMaxLineLength = 1022;
// Arcs become polylines whose chords stay within this distance of the arc
// (metres), with at least one vertex every kMaxArcStep radians.
constexpr double kArcTolerance = 0.001;
constexpr double kMaxArcStep = 5.0 * kPi / 180.0;
constexpr int kMaxArcSegments = 4096;

std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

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
  const int segments = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / step)), 1, kMaxArcSegments);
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
    const double start = std::atan2(a.y - cy, a.x - cx);
    std::vector<HostCoord> arc;
    AppendArc(arc, cx, cy, a.z, radius, start, included, true);
    if (!arc.empty()) arc.pop_back();  // the end is the next vertex
    out.insert(out.end(), arc.begin(), arc.end());
  }
  return out;
}

// Receives dxflib's callbacks and builds the layers and objects.
class DxfImporter : public DL_CreationAdapter {
 public:
  using DL_CreationAdapter::addMTextChunk;
  using DL_CreationAdapter::setVariableString;

  explicit DxfImporter(Document& document) : document_(document) {}

  void setVariableString(const std::string& key, const std::string& value, int) override {
    if (key == "$ACADVER") {
      utf8_ = value.size() >= 6 && value.compare(0, 2, "AC") == 0 && value.substr(0, 6) >= "AC1021";
    } else if (key == "$DWGCODEPAGE") {
      page_ = DxfCodePageFromName(value);
      page_declared_ = true;
    }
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
  void addXDataApp(const std::string& app) override { in_our_xdata_ = UpperAscii(app) == kDxfAppName; }
  void addXDataString(int code, const std::string& value) override {
    if (in_our_xdata_ && code == 1000) xdata_.push_back(value);
  }
  // Called by dxflib after every entity, table entry and variable: XDATA
  // and MTEXT chunks belong to the one just handled.
  void endSection() override {
    xdata_.clear();
    in_our_xdata_ = false;
    mtext_chunks_.clear();
  }

  // Counts lines: dxflib reports every group here before handling it.
  void processCodeValuePair(unsigned int code, const std::string&) override {
    line_ += 2;
    if (code == 0) {
      finished_line_ = entity_line_;
      entity_line_ = line_ - 1;
    }
  }

  // Throws the first error met while dxflib read the file, as a FileError
  // naming the file and the line where the entity or table entry began.
  // Callbacks never throw themselves: an exception through dxflib's
  // in() would leave its file open.
  void ThrowFirstError(const std::string& path) const {
    if (!error_.empty()) throw FileError(path + ", line " + std::to_string(error_line_) + ": " + error_);
  }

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
  int Store(const HostObject& object) {
    try {
      return document_.Add(object);
    } catch (const std::exception& e) {
      RecordError(e);
      return 0;
    }
  }

  void RecordError(const std::exception& e) {
    if (!error_.empty()) return;
    error_ = e.what();
    error_line_ = finished_line_;
  }

  Document& document_;
  std::size_t line_ = 0;
  std::size_t entity_line_ = 1;    // where the entity being read began
  std::size_t finished_line_ = 1;  // where the entity being handled began
  std::string error_;
  std::size_t error_line_ = 0;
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
    if (slot && *slot > 0 && *slot < 1000000 && !document_.LayerExists(*slot)) {
      index = *slot;
      document_.PutLayer(index, layer);
    } else {
      index = document_.AddLayer(layer.name, layer.colour);
    }
  }
  document_.MutableLayerAt(index) = std::move(layer);
  layers_[data.name] = index;
  layers_upper_[UpperAscii(data.name)] = index;
}

int DxfImporter::LayerIndexOf(const std::string& raw_name) {
  if (auto it = layers_.find(raw_name); it != layers_.end()) return it->second;
  const std::string upper = UpperAscii(raw_name);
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
  if (Skipped()) return;
  HostObject object = NewObject(host::kTypePoint, TakeXData());
  object.SetPoint1(HostCoord(data.y, data.x, data.z));
  Store(object);
}

void DxfImporter::addLine(const DL_LineData& data) {
  if (Skipped()) return;
  HostObject object = NewObject(host::kTypeLine, TakeXData());
  object.SetPoint1(HostCoord(data.y1, data.x1, data.z1));
  object.SetPoint2(HostCoord(data.y2, data.x2, data.z2));
  Store(object);
}

void DxfImporter::addArc(const DL_ArcData& data) {
  if (Skipped()) return;
  HostObject object = NewObject(host::kTypePolyline, TakeXData());
  double start = data.angle1 * kPi / 180.0;
  double end = data.angle2 * kPi / 180.0;
  double cx = data.cx;
  if (Mirrored()) {  // seen from below: x and the sense of rotation flip
    cx = -cx;
    start = kPi - start;
    end = kPi - end;
  }
  double sweep = end - start;
  if (Mirrored())
    sweep = -(std::fmod(-sweep + 4 * kPi, 2 * kPi));
  else
    sweep = std::fmod(sweep + 4 * kPi, 2 * kPi);
  if (sweep == 0.0) sweep = Mirrored() ? -2 * kPi : 2 * kPi;
  std::vector<HostCoord> points;
  AppendArc(points, cx, data.cy, data.cz, data.radius, start, sweep, false);
  object.SetPolyline(HostPolyline(std::move(points), false));
  Store(object);
}

void DxfImporter::addCircle(const DL_CircleData& data) {
  if (Skipped()) return;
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
  vertices_.reserve(static_cast<std::size_t>(data.number));
}

void DxfImporter::addVertex(const DL_VertexData& data) {
  if (!polyline_open_ || polyline_skipped_) return;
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
        RecordError(e);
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
  const int index = Store(object);
  if (group != nullptr) groups_[*group] = index;
}

void DxfImporter::addInsert(const DL_InsertData& data) {
  if (Skipped()) return;
  const DxfXData xdata = TakeXData();
  HostObject object = NewObject(host::kTypeSymbol, xdata);
  object.SetPoint1(HostCoord(data.ipy, Mirrored() ? -data.ipx : data.ipx, data.ipz));
  // Our blocks are SYM<n>; foreign blocks with a number for a name give
  // that number, any other block symbol 0.
  std::string_view name(data.name);
  if (name.size() > 3 && UpperAscii(std::string(name.substr(0, 3))) == "SYM") name.remove_prefix(3);
  object.SetSymbolNo(ParseInt(name).value_or(0));
  object.SetSymbolSize(data.sx);
  if (const std::string* size = xdata.Find(dxf_key::kSymbolSize))
    object.SetSymbolSize(ParseDouble(*size).value_or(0.0));
  object.SetSymbolAngle(data.angle * kPi / 180.0);
  if (const std::string* angle = xdata.Find(dxf_key::kAngle)) object.SetSymbolAngle(ParseDouble(*angle).value_or(0.0));
  Store(object);
}

void DxfImporter::addText(const DL_TextData& data) {
  if (Skipped()) return;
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
  if (Skipped()) return;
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

// Checks that dxflib can read the file: not binary, lines of at most
// kMaxLineLength bytes, pairs of lines whose first is a group code, an EOF
// group. Throws FileError naming the file and line otherwise. Returns the
// number of group-0 records, an upper bound of the entities to come.
std::size_t Prescan(const std::string& path, const std::string& data) {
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
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (text.size() > kMaxLineLength) {
      throw FileError(Where(path, line) + "line too long (" + std::to_string(text.size()) +
                      " bytes; DXF lines may have at most " + std::to_string(kMaxLineLength) + ")");
    }
    return true;
  };
  std::string_view code_text;
  std::string_view value_text;
  std::size_t records = 0;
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
    if (*code == 0) {
      if (value_text == "EOF") return records;
      ++records;
    }
  }
  throw FileError(path + ": no EOF group at the end (the file is cut short or not a DXF file)");
}

}  // namespace

std::unique_ptr<Document> ReadDxf(const std::string& path) {
  const std::size_t records = Prescan(path, ReadWholeFile(path));
  auto document = std::make_unique<Document>();
  document->Reserve(records);
  DL_Dxf dxf;
  DxfImporter importer(*document);
  if (!dxf.in(path, &importer)) throw FileError(path + ": cannot open the DXF file");
  importer.ThrowFirstError(path);
  document->SetPath(path);
  return document;
}

}  // namespace kroki::cadhost
