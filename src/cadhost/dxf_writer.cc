// DXF export: an R2000 (AC1015) drawing written through dxflib, text in
// code page 1254, our attributes in XDATA under kDxfAppName.
#include <dxflib/dl_dxf.h>
#include <dxflib/dl_writer_ascii.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cadhost/dxf.h"
#include "cadhost/dxf_codepage.h"
#include "cadhost/dxf_text.h"
#include "cadhost/dxf_xdata.h"
#include "host/atomic_file.h"
#include "host/drawing_units.h"
#include "host/numbers.h"

namespace kroki::cadhost {
namespace {

using host::HostCoord;
using host::HostObject;
using host::HostPolyline;

// Turkish drawings: every string of the file is written in this code page.
constexpr DxfCodePage kPage = DxfCodePage::kAnsi1254;
// Longest TEXT value (group 1) we write, in bytes; longer texts travel whole
// in the XDATA.
constexpr std::size_t kMaxTextBytes = 250;
// WriteTables creates the one STYLE record under this name and WriteText refers to it in group 7,
// so both must use the same constant.
constexpr const char* kTextStyle = "Standard";

// A dxflib writer that formats into a string. The stock DL_WriterA flushes
// its stream after every value (100,000 lines take about two seconds); this
// one formats numbers with std::to_chars and never flushes.
class StringWriter : public DL_WriterA {
 public:
  // Holds the string by reference and only appends to it, so the string must outlive the writer.
  explicit StringWriter(std::string& out) : DL_WriterA("", DL_Codes::AC1015), out_(out) {}

  // std::to_chars gives the shortest digits that read back as the same double, with a '.' whatever
  // the locale.
  void dxfReal(int gc, double value) const override {
    Code(gc);
    char buffer[64];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out_.append(buffer, end);
    // A real without '.' or exponent reads as an integer in some programs.
    if (std::find_if(buffer, end, [](char c) { return c == '.' || c == 'e' || c == 'n' || c == 'i'; }) == end) {
      // 12.0 is formatted as "12" and becomes "12.0"; 1e+23 has an exponent and stays, and the 'n'
      // and 'i' tests keep the suffix off nan and inf.
      out_ += ".0";
    }
    out_ += '\n';
  }
  void dxfInt(int gc, int value) const override {
    Code(gc);
    char buffer[16];
    out_.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
    out_ += '\n';
  }
  // The handle line must be out before NoteObjectGroup runs, because that call writes the owner
  // groups straight after it. It uses Hex and String, not dxfHex, so it does not call itself
  // again.
  void dxfHex(int gc, int value) const override {
    Hex(gc, static_cast<unsigned>(value));
    if (owners_on_) NoteObjectGroup(gc, static_cast<unsigned>(value));
  }
  void dxfString(int gc, const char* value) const override { String(gc, value); }
  void dxfString(int gc, const std::string& value) const override { String(gc, value); }

  // From here on (the OBJECTS section), writes after the handle of every
  // object its owner: the dictionary that listed the object's handle
  // before (group 350 or 360), with the reactor AutoCAD writes beside it,
  // or "0" for the root dictionary, which comes first and is listed by
  // none. dxflib's objects name no owner; ezdxf's recover mode repairs
  // every one of them and AutoCAD may refuse such a file.
  void WriteObjectOwners() { owners_on_ = true; }

 private:
  void String(int gc, std::string_view value) const {
    Code(gc);
    out_ += value;
    out_ += '\n';
    // A listed handle may also arrive as text. It is noted only when the whole value is
    // hexadecimal: "1A" gives 26, while a value with anything after the digits is passed over.
    if (owners_on_ && (gc == 350 || gc == 360)) {
      unsigned handle = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), handle, 16);
      if (error == std::errc() && end == value.data() + value.size()) NoteObjectGroup(gc, handle);
    }
  }

  void Hex(int gc, unsigned value) const {
    Code(gc);
    char buffer[16];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, value, 16).ptr;
    for (char* p = buffer; p != end; ++p) {
      // std::to_chars writes hexadecimal digits in lower case; handles go out in upper case, 26 as
      // "1A".
      if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
    }
    out_.append(buffer, end);
    out_ += '\n';
  }

  // Group 5 starts an object (its handle); 350 and 360 list an object the
  // current one owns.
  void NoteObjectGroup(int gc, unsigned value) const {
    // object_ is the handle from the latest group 5, so a dictionary's own handle has to precede
    // its entries. emplace keeps the first owner if a handle is listed twice.
    if (gc == 350 || gc == 360) {
      owner_of_.emplace(value, object_);
      return;
    }
    if (gc != 5) return;
    object_ = value;
    // Works only if the owner is written before the object it lists; an object met earlier than
    // its dictionary would be taken for the root and get owner 0.
    const auto owner = owner_of_.find(value);
    if (owner == owner_of_.end()) {
      Hex(330, 0);
      return;
    }
    // If dictionary C listed 1A, the handle line of 1A is followed by 102 {ACAD_REACTORS, 330 C,
    // 102 } and then 330 C, the owner itself.
    String(102, "{ACAD_REACTORS");
    Hex(330, owner->second);
    String(102, "}");
    Hex(330, owner->second);
  }

  // Group codes right-aligned in three columns, as AutoCAD writes them.
  void Code(int gc) const {
    // Code 5 becomes "  5", 62 becomes " 62", and 330 or 1001 are written without padding.
    if (gc >= 0 && gc < 10) {
      out_ += "  ";
    } else if (gc >= 10 && gc < 100) {
      out_ += ' ';
    }
    char buffer[16];
    out_.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, gc).ptr);
    out_ += '\n';
  }

  std::string& out_;
  bool owners_on_ = false;
  // The writer methods are const in dxflib's interface, so the state they track while writing has
  // to be mutable.
  mutable unsigned object_ = 0;                              // handle of the object being written
  mutable std::unordered_map<unsigned, unsigned> owner_of_;  // object handle -> owner handle
};

// Control characters cannot stand in a DXF value line.
std::string SingleLine(std::string_view text) {
  // Replaces byte for byte, so the length stays the same. The cast to unsigned char keeps UTF-8
  // bytes from 0x80 up from counting as negative and being blanked.
  std::string out(text);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return out;
}

// Uses the same test as SingleLine, so it is true exactly when SingleLine would change the text;
// WriteText relies on that to decide whether the original must go into the XDATA.
bool HasControlCharacters(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20) return true;
  }
  return false;
}

// A layer name DXF allows: none of <>/\":;?*|=` and no control characters.
std::string ValidLayerName(const std::string& name) {
  // The forbidden characters are all ASCII, so going byte by byte leaves multi-byte UTF-8 letters
  // whole. "A/B " becomes "A_B".
  std::string out;
  for (char c : name) {
    const bool bad =
        static_cast<unsigned char>(c) < 0x20 || std::string_view("<>/\\\":;?*|=`").find(c) != std::string_view::npos;
    out += bad ? '_' : c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  // A name that is empty or all spaces still needs something to be referred to by. Several such
  // layers get the same "_" here and are told apart in WriteLayers.
  if (out.empty()) out = "_";
  return out;
}

// The block record, the BLOCK and the INSERT all take their name from here, since they are linked
// by name alone: symbol 7 is "SYM7" in all three.
std::string SymbolBlockName(int symbol_no) { return "SYM" + std::to_string(symbol_no); }

// The DXF colour (group 62) of an object colour: 1..255 as they are,
// everything else BYLAYER (the XDATA keeps the rest).
int EntityColour(int colour) { return colour >= 1 && colour <= 255 ? colour : 256; }

// Gives nothing when all heights are zero, so no key is written. Otherwise every vertex gets a
// number, zeros included, because a height belongs to its vertex by position: heights 0, 2.5, 0
// give "0 2.5 0".
std::string VertexHeights(const HostPolyline& ring) {
  bool any = false;
  for (const HostCoord& p : ring.Vertices()) any = any || p.Z() != 0.0;
  if (!any) return {};
  std::string heights;
  for (const HostCoord& p : ring.Vertices()) {
    if (!heights.empty()) heights += ' ';
    heights += FormatDouble(p.Z());
  }
  return heights;
}

// The Write methods must run in the order tables, blocks, entities, objects: that is the order of
// the sections in the file, and WriteTables fills layer_names_ and symbols_, which the later ones
// read. The document and the body string are held by reference.
class Exporter {
 public:
  Exporter(const Document& document, std::string& body) : document_(document), dw_(body) {}

  void WriteTables();
  void WriteBlocks();
  void WriteEntities();
  void WriteObjects() {
    // Switched on only now: in the earlier sections every group 5 written through dxfHex would get
    // owner groups as well.
    dw_.WriteObjectOwners();
    dxf_.writeObjects(dw_);
    dxf_.writeObjectsEnd(dw_);
    dw_.dxfEOF();
  }
  // Usable as the handle seed only after WriteObjects, as writing the sections keeps drawing
  // handles from the same counter.
  unsigned long NextHandle() const { return dw_.getNextHandle(); }

 private:
  void WriteLayers();
  void WriteObject(const HostObject& object);
  void WriteText(const HostObject& object, DxfXData& xdata, const DL_Attributes& attributes);
  // Must be called right after the groups of the entity or layer it describes, since XDATA belongs
  // to the record it ends. An empty set writes nothing, not even the application name.
  void WriteXData(const DxfXData& xdata) {
    if (xdata.Empty()) return;
    dw_.dxfString(1001, kDxfAppName);
    for (const std::string& text : xdata.Encode(kPage)) dw_.dxfString(1000, text);
  }
  DxfXData CommonXData(const HostObject& object) const;
  // An index without a layer falls back to "0". The fallback is a member because a reference is
  // returned, and a temporary string would be gone by then.
  const std::string& LayerName(int index) const {
    auto it = layer_names_.find(index);
    return it != layer_names_.end() ? it->second : zero_name_;
  }

  const Document& document_;
  DL_Dxf dxf_;
  StringWriter dw_;
  std::map<int, std::string> layer_names_;  // layer index -> name in the file (encoded)
  std::string zero_name_ = "0";
  std::set<int> symbols_;
  int next_group_ = 1;
};

void Exporter::WriteTables() {
  dw_.sectionTables();
  dxf_.writeVPort(dw_);
  // The number passed to each table call is the count of records written before its tableEnd;
  // change it together with the records.
  dw_.tableLinetypes(3);
  dxf_.writeLinetype(dw_, DL_LinetypeData("BYBLOCK", "BYBLOCK", 0, 0, 0.0));
  dxf_.writeLinetype(dw_, DL_LinetypeData("BYLAYER", "BYLAYER", 0, 0, 0.0));
  dxf_.writeLinetype(dw_, DL_LinetypeData("CONTINUOUS", "Continuous", 0, 0, 0.0));
  dw_.tableEnd();
  WriteLayers();
  dw_.tableStyle(1);
  dxf_.writeStyle(dw_, DL_StyleData(kTextStyle, 0, 0.0, 1.0, 0.0, 0, 2.5, "txt", ""));
  dw_.tableEnd();
  dxf_.writeView(dw_);
  dxf_.writeUcs(dw_);
  dw_.tableAppid(2);
  dxf_.writeAppid(dw_, "ACAD");
  // Group 1001 may only name an application registered in this table; without this record the
  // XDATA of layers and entities would refer to an unknown one.
  dxf_.writeAppid(dw_, kDxfAppName);
  dw_.tableEnd();
  dxf_.writeDimStyle(dw_, 1, 1, 1, 1, 1);
  // Symbol numbers are gathered before the block records because each used symbol needs a record
  // here and a block in WriteBlocks. The set lists a symbol once however often it is placed.
  document_.ForEach([this](int, const HostObject& object) {
    if (object.TypeCode() == host::kTypeSymbol) symbols_.insert(object.SymbolNo());
  });
  dxf_.writeBlockRecord(dw_);
  // These records go into the table that the call above opened, so they must stay ahead of
  // tableEnd.
  for (int symbol : symbols_) dxf_.writeBlockRecord(dw_, SymbolBlockName(symbol));
  dw_.tableEnd();
  dw_.sectionEnd();
}

void Exporter::WriteLayers() {
  const std::vector<int> indices = document_.LayerIndices();
  dw_.tableLayers(static_cast<int>(indices.size()));
  std::unordered_set<std::string> taken;  // names as DXF compares them
  for (int index : indices) {
    const Layer& layer = document_.LayerAt(index);
    std::string name = ValidLayerName(layer.name);
    // The layer with index 0 becomes DXF's fixed layer "0" whatever its own name is; a different
    // name is kept in the XDATA below.
    if (index == 0) name = "0";
    // Names are compared in their encoded, upper-cased form. With "Yol" taken, a layer "YOL" of
    // index 7 is written as "YOL~7".
    if (!taken.insert(host::AsciiUpper(EncodeDxfString(name, kPage))).second) {
      // DXF layer names ignore case; keep them apart.
      name += "~" + std::to_string(index);
      taken.insert(host::AsciiUpper(EncodeDxfString(name, kPage)));
    }
    std::string encoded = EncodeDxfString(name, kPage);
    // Keeping the colour in 1..255 also matters for the sign below: a layer that is off is written
    // with a negative colour, which 0 could not show.
    const int colour = layer.colour >= 1 && layer.colour <= 255 ? layer.colour : 7;
    DxfXData xdata;
    xdata.Set(dxf_key::kLayerIndex, std::to_string(index));
    // Compared after both cleaning and suffixing, so either change leaves the original name in the
    // XDATA.
    if (name != layer.name) xdata.Set(dxf_key::kName, layer.name);
    if (colour != layer.colour) xdata.Set(dxf_key::kColour, std::to_string(layer.colour));
    if (layer.properties_xml != DefaultLayerPropertiesXml(layer.colour)) {
      xdata.Set(dxf_key::kProperties, layer.properties_xml);
    }
    dxf_.writeLayer(dw_, DL_LayerData(encoded, layer.locked ? 4 : 0),
                    DL_Attributes("", layer.on ? colour : -colour, -3, "CONTINUOUS", 1.0));
    WriteXData(xdata);
    // Stored only after the record is written, since the string is moved. Entities then cite the
    // very bytes of the layer table.
    layer_names_.emplace(index, std::move(encoded));
  }
  dw_.tableEnd();
}

void Exporter::WriteBlocks() {
  dw_.sectionBlocks();
  for (const char* name : {"*Model_Space", "*Paper_Space", "*Paper_Space0"}) {
    dxf_.writeBlock(dw_, DL_BlockData(name, 0, 0.0, 0.0, 0.0));
    dxf_.writeEndBlock(dw_, name);
  }
  // A symbol is drawn as a circle of diameter 1 with a cross, scaled by the
  // symbol size; its colour and line type follow the INSERT.
  const DL_Attributes by_block("0", 0, -2, "BYBLOCK", 1.0);
  for (int symbol : symbols_) {
    const std::string name = SymbolBlockName(symbol);
    dxf_.writeBlock(dw_, DL_BlockData(name, 0, 0.0, 0.0, 0.0));
    // The block is one unit across, so an INSERT scaled by 4 turns the radius 0.5 into 2 and the
    // symbol is 4 units wide.
    dxf_.writeCircle(dw_, DL_CircleData(0.0, 0.0, 0.0, 0.5), by_block);
    dxf_.writeLine(dw_, DL_LineData(-0.5, 0.0, 0.0, 0.5, 0.0, 0.0), by_block);
    dxf_.writeLine(dw_, DL_LineData(0.0, -0.5, 0.0, 0.0, 0.5, 0.0), by_block);
    dxf_.writeEndBlock(dw_, name);
  }
  dw_.sectionEnd();
}

void Exporter::WriteEntities() {
  dw_.sectionEntities();
  document_.ForEach([this](int, const HostObject& object) { WriteObject(object); });
  dw_.sectionEnd();
}

// Empty and zero values are left out, so a plain object gets no XDATA at all and a missing key
// stands for the default.
DxfXData Exporter::CommonXData(const HostObject& object) const {
  DxfXData xdata;
  if (!object.Name().empty()) xdata.Set(dxf_key::kName, object.Name());
  if (!object.Tag().empty()) xdata.Set(dxf_key::kTag, object.Tag());
  if (!object.GisKey().empty()) xdata.Set(dxf_key::kGisKey, object.GisKey());
  if (object.RegisteredArea() != 0.0) xdata.Set(dxf_key::kRegisteredArea, FormatDouble(object.RegisteredArea()));
  // Colour 5 fits group 62 and needs no key; 300 is written as BYLAYER and kept here as COLOR=300;
  // 0 is BYLAYER too, but as the default it gets no key.
  if (object.Colour() != 0 && EntityColour(object.Colour()) != object.Colour()) {
    xdata.Set(dxf_key::kColour, std::to_string(object.Colour()));
  }
  if (object.LineType() != 0) xdata.Set(dxf_key::kLineType, std::to_string(object.LineType()));
  if (object.LineWidth() != 0.0) xdata.Set(dxf_key::kLineWidth, FormatDouble(object.LineWidth()));
  if (object.LineScale() != 0.0) xdata.Set(dxf_key::kLineScale, FormatDouble(object.LineScale()));
  if (!object.PointCode().empty()) xdata.Set(dxf_key::kPointCode, object.PointCode());
  return xdata;
}

void Exporter::WriteObject(const HostObject& object) {
  const DL_Attributes attributes(LayerName(object.LayerIndex()), EntityColour(object.Colour()), -1, "BYLAYER", 1.0);
  DxfXData xdata = CommonXData(object);
  // Host coordinates are swapped on the way out: Y() becomes the DXF x and X() the DXF y. Each
  // entity here, and the extents in Header, must do the same.
  const HostCoord& p1 = object.Point1();
  switch (object.TypeCode()) {
    case host::kTypePoint:
      dxf_.writePoint(dw_, DL_PointData(p1.Y(), p1.X(), p1.Z()), attributes);
      WriteXData(xdata);
      break;
    case host::kTypeLine: {
      const HostCoord& p2 = object.Point2();
      dxf_.writeLine(dw_, DL_LineData(p1.Y(), p1.X(), p1.Z(), p2.Y(), p2.X(), p2.Z()), attributes);
      WriteXData(xdata);
      break;
    }
    case host::kTypeCircle:
      dxf_.writeCircle(dw_, DL_CircleData(p1.Y(), p1.X(), p1.Z(), object.Radius()), attributes);
      WriteXData(xdata);
      break;
    case host::kTypeText:
      WriteText(object, xdata, attributes);
      break;
    case host::kTypeSymbol: {
      const double size = object.SymbolSize();
      // An INSERT scaled by zero would vanish, so size 0 is drawn at scale 1 and the real size
      // goes to the XDATA as SSIZE=0.
      const double scale = size > 0.0 ? size : 1.0;
      if (scale != size) xdata.Set(dxf_key::kSymbolSize, FormatDouble(size));
      if (object.SymbolFlag() != 0) xdata.Set(dxf_key::kSymbolFlag, std::to_string(object.SymbolFlag()));
      const double degrees = object.SymbolAngle() * 180.0 / std::numbers::pi;
      // Converts back and compares exactly, storing the radians only if rounding changed them.
      // WriteText tests with another order of operations, which can round differently, so the two
      // expressions are not interchangeable.
      if (degrees * std::numbers::pi / 180.0 != object.SymbolAngle())
        xdata.Set(dxf_key::kAngle, FormatDouble(object.SymbolAngle()));
      dxf_.writeInsert(dw_,
                       DL_InsertData(SymbolBlockName(object.SymbolNo()), p1.Y(), p1.X(), p1.Z(), scale, scale, scale,
                                     degrees, 1, 1, 0.0, 0.0),
                       attributes);
      WriteXData(xdata);
      break;
    }
    case host::kTypePolyline: {
      const host::HostComplexPoly& area = object.ComplexPolygon();
      std::vector<std::pair<const HostPolyline*, std::string_view>> rings;
      for (const HostPolyline& ring : area.OuterRings()) rings.emplace_back(&ring, kRingOuter);
      for (const HostPolyline& ring : area.Holes()) rings.emplace_back(&ring, kRingHole);
      const HostPolyline empty;
      // An area without rings still writes one polyline with no vertices, so its layer and
      // attributes survive. The empty ring is declared outside the if because the list keeps its
      // address.
      if (rings.empty()) rings.emplace_back(&empty, kRingOuter);
      // One outer ring stands alone; a lone hole is grouped so that its kind is recorded. An outer
      // ring with two holes gives three polylines sharing one GROUP number, with RING outer, hole
      // and hole.
      const bool grouped = rings.size() > 1 || rings.front().second != kRingOuter;
      const std::string group = grouped ? std::to_string(next_group_++) : std::string();
      for (std::size_t k = 0; k < rings.size(); ++k) {
        const HostPolyline& ring = *rings[k].first;
        // Only the first ring carries the object's own attributes; the others have just their
        // group, ring kind and heights.
        DxfXData ring_xdata = k == 0 ? xdata : DxfXData();
        if (grouped) {
          ring_xdata.Set(dxf_key::kGroup, group);
          ring_xdata.Set(dxf_key::kRing, std::string(rings[k].second));
        }
        if (std::string heights = VertexHeights(ring); !heights.empty()) {
          ring_xdata.Set(dxf_key::kVertexHeights, std::move(heights));
        }
        dxf_.writePolyline(dw_, DL_PolylineData(ring.VertexCount(), 0, 0, ring.IsClosed() ? 1 : 0), attributes);
        // Vertices go out with height 0; the real heights travel in the VZ key set above.
        for (const HostCoord& p : ring.Vertices()) dxf_.writeVertex(dw_, DL_VertexData(p.Y(), p.X(), 0.0, 0.0));
        dxf_.writePolylineEnd(dw_);
        WriteXData(ring_xdata);
      }
      break;
    }
    default:
      break;  // Document never holds other types
  }
}

void Exporter::WriteText(const HostObject& object, DxfXData& xdata, const DL_Attributes& attributes) {
  // A justification code without a DXF counterpart is kept in the XDATA, and the text is placed
  // with the default alignment.
  std::optional<DxfTextAlignment> alignment = TextAlignmentOfJustification(object.Justification());
  if (!alignment) {
    xdata.Set(dxf_key::kJustification, object.Justification());
    alignment = DxfTextAlignment{};
  }
  if (object.TextAttribute() != 0) xdata.Set(dxf_key::kTextAttribute, std::to_string(object.TextAttribute()));
  if (object.TextFlag() != 0) xdata.Set(dxf_key::kTextFlag, std::to_string(object.TextFlag()));
  // The reader turns degrees into radians the way dxflib does.
  const double degrees = object.TextAngle() * 180.0 / std::numbers::pi;
  if ((degrees * 2 * M_PI) / 360.0 != object.TextAngle()) {
    xdata.Set(dxf_key::kAngle, FormatDouble(object.TextAngle()));
  }
  std::string value = EncodeDxfString(SingleLine(object.TextValue()), kPage);
  // The limit applies to the encoded bytes, where a letter outside the code page takes the seven
  // bytes of \U+XXXX.
  if (HasControlCharacters(object.TextValue()) || value.size() > kMaxTextBytes) {
    xdata.Set(dxf_key::kText, object.TextValue());
    std::size_t cut = std::min(value.size(), kMaxTextBytes);
    const std::size_t escape = value.rfind('\\', cut);
    // A backslash less than seven bytes before the cut may start an escape that would be split.
    // With the cut at 250, one at 246 moves it to 246, while one at 243 ends just in time. Text
    // that is not shortened, and came here only for its control characters, is left alone.
    if (escape != std::string::npos && cut - escape < 7 && cut < value.size()) cut = escape;
    value.resize(cut);
  }
  const HostCoord& anchor = object.Point1();
  dw_.entity("TEXT");
  dw_.subClass("AcDbEntity");
  dw_.entityAttributes(attributes);
  dw_.subClass("AcDbText");
  dw_.coord(10, anchor.Y(), anchor.X(), anchor.Z());
  dw_.dxfReal(40, object.TextHeight());
  dw_.dxfString(1, value);
  if (degrees != 0.0) dw_.dxfReal(50, degrees);
  dw_.dxfString(7, kTextStyle);
  if (alignment->horizontal != 0) dw_.dxfInt(72, alignment->horizontal);
  if (UsesAlignmentPoint(*alignment)) dw_.coord(11, anchor.Y(), anchor.X(), anchor.Z());
  // DXF expects the marker a second time in a TEXT, ahead of the vertical alignment in group 73.
  dw_.subClass("AcDbText");
  if (alignment->vertical != 0) dw_.dxfInt(73, alignment->vertical);
  WriteXData(xdata);
}

// The HEADER section; written last because $HANDSEED must exceed every
// handle of the file.
std::string Header(const Document& document, unsigned long handle_seed) {
  std::string header;
  StringWriter dw(header);
  dw.comment("kroki");
  dw.sectionHeader();
  dw.dxfString(9, "$ACADVER");
  dw.dxfString(1, "AC1015");
  dw.dxfString(9, "$DWGCODEPAGE");
  dw.dxfString(3, DxfCodePageName(kPage));
  dw.dxfString(9, "$HANDSEED");
  // This writer never has object owners switched on, so group 5 is written here as a plain value.
  // dxfHex takes an int and turns it back to unsigned before formatting.
  dw.dxfHex(5, static_cast<int>(handle_seed));
  dw.dxfString(9, "$INSUNITS");
  dw.dxfInt(70, host::InsUnitsCode(document.Units()));
  const host::HostWorldType extent = document.Extent();
  // A null extent has no corners to write, so both variables are left out.
  if (!extent.IsNull()) {
    const HostCoord& low = extent.LowerCorner();
    const HostCoord& high = extent.UpperCorner();
    dw.dxfString(9, "$EXTMIN");
    dw.coord(10, low.Y(), low.X(), 0.0);
    dw.dxfString(9, "$EXTMAX");
    dw.coord(10, high.Y(), high.X(), 0.0);
  }
  dw.sectionEnd();
  return header;
}

}  // namespace

void WriteDxf(const Document& document, const std::string& path) {
  std::string body;
  // Only an estimate to save reallocations; the string grows if objects need more.
  body.reserve(256 + document.ObjectCount() * 320);
  Exporter exporter(document, body);
  exporter.WriteTables();
  exporter.WriteBlocks();
  exporter.WriteEntities();
  exporter.WriteObjects();
  // Has to follow WriteObjects, which still draws handles, although the header comes first in the
  // file.
  const std::string header = Header(document, exporter.NextHandle());

  // The file is opened only once the whole drawing has been formatted, and Commit comes after both
  // parts are written.
  host::AtomicFile file(path);
  file.Write(header);
  file.Write(body);
  file.Commit();
}

}  // namespace kroki::cadhost
