/*
 * Opens vector files through GDAL and hands their features to a sink as texts, points, lines or
 * areas in one zone of the national grid. ReadSources opens all sources first, because the zone
 * may depend on them together, then runs a LayerReader over each layer. Read settles coordinates
 * and fields, ReadFeature builds the id, layer and attributes, and AddGeometry and AddArea sort by
 * shape. A feature that cannot be used is put on the skipped list with a reason and reading goes
 * on, while a file that cannot be opened ends the import with a GisError.
 */
#include "gis/gdal/source_reader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <sstream>
#include <utility>

#include <cpl_conv.h>
#include <ogr_api.h>

#include "gis/gdal/dxf_encoding.h"
#include "gis/gdal/ogr_support.h"
#include "gis/gdal/sqlite_views.h"
#include "gis/gis_error.h"
#include "host/numbers.h"
#include "gis/national_grid.h"
#include "gis/role_guess.h"

namespace kroki::gis::gdal {
namespace {

using ogr::GeometryPtr;

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
// The order is shared with mapped in FindFields, with attribute_fields_ and with
// kPointNameAttribute. A new name has to take the same place in all of them, and kAttributeCount
// must grow with it.
constexpr const char* kAttributeNames[] = {"block", "parcel", "owner", "land_use", "old_parcel", "point_name"};
constexpr int kAttributeCount = 6;
constexpr int kPointNameAttribute = 5;  // guessed for point layers only

// The dataset owns its layers, so an OpenSource must outlive the OGRLayer pointers taken from it.
struct OpenSource {
  std::string path;
  std::string name;  // the file name, for feature ids
  GDALDatasetUniquePtr dataset;
};

struct TransformDeleter {
  void operator()(OGRCoordinateTransformation* t) const { OGRCoordinateTransformation::DestroyCT(t); }
};
using TransformPtr = std::unique_ptr<OGRCoordinateTransformation, TransformDeleter>;

OGRSpatialReference TraditionalSrs(const OGRSpatialReference& srs) {
  // The change is made on a copy, as the layer's own system is const. Traditional order puts
  // longitude or easting in x whatever order the authority defines; EPSG:4326 by its own
  // definition has latitude first.
  OGRSpatialReference copy(srs);
  copy.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  return copy;
}

OGRSpatialReference EpsgSrs(int epsg) {
  OGRSpatialReference srs;
  if (srs.importFromEPSG(epsg) != OGRERR_NONE) {
    throw GisError("the coordinate system EPSG:" + std::to_string(epsg) + " is not known to PROJ: " + ogr::LastError());
  }
  srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  return srs;
}

// The EPSG code of a layer's coordinate system when it is a zone of the
// national grid, else 0.
int NationalGridCode(const OGRSpatialReference& srs) {
  OGRSpatialReference copy(srs);
  // The evidence is tried from cheap to costly: a code in the definition, then GDAL's
  // identification, then a comparison with each zone in turn. The comparison serves definitions
  // that describe a zone without naming its code. Once a code is found it settles the answer, and
  // one outside the grid gives 0.
  const char* code = copy.GetAuthorityCode(nullptr);
  if (!code && copy.AutoIdentifyEPSG() == OGRERR_NONE) code = copy.GetAuthorityCode(nullptr);
  if (!code) {
    for (int epsg = kFirstZoneEpsg; epsg <= kLastZoneEpsg; ++epsg) {
      const OGRSpatialReference zone = EpsgSrs(epsg);
      if (copy.IsSame(&zone)) return epsg;
    }
    return 0;
  }
  const int epsg = std::atoi(code);
  return IsNationalGridEpsg(epsg) ? epsg : 0;
}

// The zone for the data: a source already in a zone names it; otherwise
// the longitude of the middle of every georeferenced layer's extent.
int ChooseZone(std::vector<OpenSource>& sources) {
  const OGRSpatialReference wgs84 = EpsgSrs(4326);
  double west = std::numeric_limits<double>::max();
  double east = std::numeric_limits<double>::lowest();
  for (OpenSource& source : sources) {
    for (OGRLayer* layer : source.dataset->GetLayers()) {
      const OGRSpatialReference* srs = layer->GetSpatialRef();
      if (!srs || layer->GetGeomType() == wkbNone) continue;
      // The first layer found in a zone decides for all sources. Layers in another system, even
      // another zone, are later transformed to it by LayerReader::Read.
      if (const int epsg = NationalGridCode(*srs)) return epsg;
      OGREnvelope extent;
      if (layer->GetExtent(&extent, TRUE) != OGRERR_NONE) continue;
      const OGRSpatialReference from = TraditionalSrs(*srs);
      TransformPtr to_wgs84(OGRCreateCoordinateTransformation(&from, &wgs84));
      if (!to_wgs84) continue;
      double xs[] = {extent.MinX, extent.MaxX};
      double ys[] = {extent.MinY, extent.MaxY};
      if (!to_wgs84->Transform(2, xs, ys)) continue;
      // Only longitudes count, and both corners are compared because a transformation may change
      // which is the smaller. Layers from 10.0 to 10.2 and from 10.3 to 10.4 give west 10.0 and
      // east 10.4, so the zone is sought at 10.2.
      west = std::min({west, xs[0], xs[1]});
      east = std::max({east, xs[0], xs[1]});
    }
  }
  // The starting values are still crossed when no layer gave a usable extent. The 0 makes Read
  // take coordinates as they are.
  if (west > east) return 0;
  return ZoneEpsgForLongitude((west + east) / 2.0);
}

// A style string's parameter ("s:2.5g" → "2.5g") of its LABEL tool.
std::string StyleParameter(const std::string& style, const std::string& key) {
  const std::size_t label = style.find("LABEL(");
  if (label == std::string::npos) return "";
  // At the top of each round, at stands where a parameter starts, so a key is not found inside a
  // value. In LABEL(f:"A,B",s:2.5g) a search for s fails at f, skips past the quoted comma to the
  // next one and matches there.
  std::size_t at = label + 6;
  while (at < style.size()) {
    if (style.compare(at, key.size() + 1, key + ":") == 0) {
      at += key.size() + 1;
      std::size_t end = at;
      if (end < style.size() && style[end] == '"') {
        // A quoted value may hold commas and brackets, so it runs to the next quote, or to the end
        // of the string when there is none.
        const std::size_t close = style.find('"', end + 1);
        return style.substr(end + 1, close == std::string::npos ? std::string::npos : close - end - 1);
      }
      while (end < style.size() && style[end] != ',' && style[end] != ')') ++end;
      return style.substr(at, end - at);
    }
    // Next parameter (skipping quoted values).
    bool quoted = false;
    while (at < style.size()) {
      if (style[at] == '"') quoted = !quoted;
      if (!quoted && (style[at] == ',' || style[at] == ')')) break;
      ++at;
    }
    if (at >= style.size() || style[at] == ')') break;
    ++at;
  }
  return "";
}

double LeadingNumber(const std::string& text) {
  // The unit letter after a size is ignored, and a parameter that is absent counts as 0.
  return host::LeadingDouble(text).value_or(0.0);
}

// OGR's label anchor positions (1-12) as our justification codes.
std::string Justification(int anchor) {
  // Slot 0 is a filler that lets the anchor index the table directly, so 9 gives TR. A label
  // without an anchor arrives here as 0 and gets L.
  static const char* const kCodes[] = {"L", "L", "BC", "R", "ML", "M", "MR", "TL", "TC", "TR", "BL", "BC", "BR"};
  return anchor >= 1 && anchor <= 12 ? kCodes[anchor] : "L";
}

// An integral value written without a fraction ("141.0" → "141"); other
// texts trimmed.
std::string AttributeText(OGRFeature& feature, int field) {
  if (field < 0 || !feature.IsFieldSetAndNotNull(field)) return "";
  const OGRFieldType type = feature.GetFieldDefnRef(field)->GetType();
  if (type == OFTReal) {
    const double value = feature.GetFieldAsDouble(field);
    // Below 1e15 a double still holds every whole number exactly and the cast cannot overflow.
    // Infinity fails this bound and NaN fails the floor comparison, so both are left to GDAL's own
    // text.
    if (std::floor(value) == value && std::fabs(value) < 1e15) return std::to_string(static_cast<long long>(value));
  }
  std::string text = feature.GetFieldAsString(field);
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  // A text of blanks only comes out empty, which ReadFeature treats as no value.
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Reads one layer. It holds references to the options, source, layer, result and sink, so these
// must outlive it; ReadSources uses it as a temporary within one statement. A field index of -1
// means the layer has no such field, and AttributeText answers that with an empty text.
class LayerReader {
 public:
  LayerReader(const ReadOptions& options, const OpenSource& source, OGRLayer& layer, int epsg, SourceData& data,
              const FeatureSink& sink)
      : options_(options), source_(source), layer_(layer), epsg_(epsg), data_(data), sink_(sink) {}

  void Read();

 private:
  void FindFields();
  void ReadFeature(OGRFeature& feature);
  // A field's text; a drawing's with its \U+XXXX escapes decoded.
  std::string FieldText(OGRFeature& feature, int field) const;
  void AddGeometry(const OGRGeometry& geometry, SourceFeature base);
  void AddArea(GeometryPtr polygon, SourceFeature& feature);
  void Skip(const std::string& id, const std::string& reason) { data_.skipped.push_back({id, reason}); }
  bool InZone(const OGRGeometry& geometry, const std::string& id);

  const ReadOptions& options_;
  const OpenSource& source_;
  OGRLayer& layer_;
  int epsg_;
  SourceData& data_;
  const FeatureSink& sink_;
  // Null when the layer's coordinates are used unchanged.
  TransformPtr transform_;
  // Set when the coordinates are known to be in epsg_, by origin or by transformation; only then
  // does a distance from the central meridian mean anything.
  bool check_zone_ = false;
  bool is_dxf_ = false;
  int layer_field_ = -1;
  int dxf_layer_field_ = -1;
  int text_field_ = -1;
  int handle_field_ = -1;
  int attribute_fields_[kAttributeCount] = {-1, -1, -1, -1, -1, -1};
};

// Names are looked up once for the layer, so that ReadFeature works with indexes. A field the user
// mapped is never replaced by a guess: if it is missing, the attribute stays empty and a note says
// so. Drawings get no guesses and no such notes.
void LayerReader::FindFields() {
  OGRFeatureDefn* definition = layer_.GetLayerDefn();
  std::vector<std::string> names;
  for (int i = 0; i < definition->GetFieldCount(); ++i) names.emplace_back(definition->GetFieldDefn(i)->GetNameRef());
  auto find = [&](const std::string& name) { return name.empty() ? -1 : definition->GetFieldIndex(name.c_str()); };
  is_dxf_ = std::string(source_.dataset->GetDriverName()) == "DXF";
  if (is_dxf_) {
    dxf_layer_field_ = find("Layer");
    text_field_ = find("Text");
    handle_field_ = find("EntityHandle");
  }
  if (!options_.layer_field.empty()) layer_field_ = find(options_.layer_field);
  const std::string* mapped[] = {&options_.attributes.block,      &options_.attributes.parcel,
                                 &options_.attributes.owner,      &options_.attributes.land_use,
                                 &options_.attributes.old_parcel, &options_.attributes.point_name};
  const std::string where = source_.name + ":" + layer_.GetName();
  for (int i = 0; i < kAttributeCount; ++i) {
    if (!mapped[i]->empty()) {
      attribute_fields_[i] = find(*mapped[i]);
      if (attribute_fields_[i] < 0 && !is_dxf_) {
        data_.notes.push_back(where + ": no field \"" + *mapped[i] + "\" for " + kAttributeNames[i]);
      }
    } else if (!is_dxf_ && (i != kPointNameAttribute || wkbFlatten(layer_.GetGeomType()) == wkbPoint)) {
      // Flattening the type lets point layers with heights count as point layers too. Each guess
      // that is used leaves a note, so the user can see where a value came from.
      const std::string guessed = GuessField(kAttributeNames[i], names);
      attribute_fields_[i] = find(guessed);
      if (attribute_fields_[i] >= 0) {
        data_.notes.push_back(where + ": field \"" + guessed + "\" taken for " + kAttributeNames[i] + " (guessed)");
      }
    }
  }
}

void LayerReader::Read() {
  const std::string where = source_.name + ":" + layer_.GetName();
  if (layer_.GetGeomType() == wkbNone) {
    Skip(where, "the layer has no geometry");
    return;
  }
  const OGRSpatialReference* srs = layer_.GetSpatialRef();
  // Three cases follow: coordinates taken as they are, coordinates already in the chosen zone, and
  // coordinates to be transformed. A layer for which no transformation can be made is skipped
  // whole, before any of its features is read.
  if (!srs || epsg_ == 0) {
    data_.notes.push_back(where + ": no coordinate system; coordinates taken as they are (national grid)");
  } else if (NationalGridCode(*srs) == epsg_) {
    data_.notes.push_back(where + ": already in EPSG:" + std::to_string(epsg_));
    check_zone_ = true;
  } else {
    // Both ends use traditional order, because InZone takes x as the easting and ToHost turns it
    // into the host's Y.
    const OGRSpatialReference from = TraditionalSrs(*srs);
    const OGRSpatialReference to = EpsgSrs(epsg_);
    transform_.reset(OGRCreateCoordinateTransformation(&from, &to));
    if (!transform_) {
      Skip(where, "no transformation to EPSG:" + std::to_string(epsg_) + ": " + ogr::LastError());
      return;
    }
    const char* name = srs->GetName();
    data_.notes.push_back(where + ": " + (name ? name : "coordinate system") +
                          " transformed to EPSG:" + std::to_string(epsg_));
    check_zone_ = true;
  }
  FindFields();
  // Reading starts at the first feature whatever was done with the layer before, such as the
  // GetExtent call in ChooseZone.
  layer_.ResetReading();
  for (auto& feature : layer_) ReadFeature(*feature);
}

std::string LayerReader::FieldText(OGRFeature& feature, int field) const {
  std::string text = AttributeText(feature, field);
  return is_dxf_ ? DecodeDxfEscapes(text) : text;
}

bool LayerReader::InZone(const OGRGeometry& geometry, const std::string& id) {
  OGREnvelope extent;
  geometry.getEnvelope(&extent);
  const bool finite = std::isfinite(extent.MinX) && std::isfinite(extent.MaxX) && std::isfinite(extent.MinY) &&
                      std::isfinite(extent.MaxY);
  // This test comes first and holds for layers without a coordinate system too. A NaN would
  // compare as false with kZoneHalfWidth below and so pass as inside.
  if (!finite) {
    Skip(id, "coordinates that cannot be transformed to EPSG:" + std::to_string(epsg_));
    return false;
  }
  if (!check_zone_) return true;
  // The farther side of the extent counts. A feature reaching from 20,000 west of kFalseEasting to
  // 90,000 east of it gives 90,000, which the message shows as 90 km. One point too far out
  // therefore rejects the whole feature.
  const double worst = std::max(std::fabs(extent.MinX - kFalseEasting), std::fabs(extent.MaxX - kFalseEasting));
  if (worst > kZoneHalfWidth) {
    std::ostringstream reason;
    reason.precision(0);
    reason << std::fixed << "coordinates outside the zone EPSG:" << epsg_ << " (" << worst / 1000.0
           << " km from its central meridian " << CentralMeridian(epsg_) << "°)";
    Skip(id, reason.str());
    return false;
  }
  return true;
}

void LayerReader::ReadFeature(OGRFeature& feature) {
  SourceFeature base;
  // The id is built before anything can fail, so that every skip can name its feature. Feature 12
  // of layer entities in plan.dxf becomes "plan.dxf:entities#12", followed by the handle if there
  // is one.
  base.id = source_.name + ":" + layer_.GetName() + "#" + std::to_string(feature.GetFID());
  // A drawing's entities are found again by their handle.
  if (handle_field_ >= 0) base.id += " (handle " + AttributeText(feature, handle_field_) + ")";
  base.layer = layer_.GetName();
  // The later choice wins: the OGR layer's name, then the drawing's own layer, then the user's
  // layer field where it has a value. If the name is still empty, "0" is used, the layer every
  // drawing has.
  if (dxf_layer_field_ >= 0) base.layer = FieldText(feature, dxf_layer_field_);
  if (layer_field_ >= 0) {
    const std::string value = FieldText(feature, layer_field_);
    if (!value.empty()) base.layer = value;
  }
  if (base.layer.empty()) base.layer = "0";
  for (int i = 0; i < kAttributeCount; ++i) {
    const std::string value = FieldText(feature, attribute_fields_[i]);
    // Empty values are not stored, so a missing key covers both an unset field and a field the
    // layer lacks.
    if (!value.empty()) base.attributes[kAttributeNames[i]] = value;
  }
  const OGRGeometry* source_geometry = feature.GetGeometryRef();
  if (!source_geometry || source_geometry->IsEmpty()) {
    Skip(base.id, "no geometry");
    return;
  }
  // The feature keeps its own geometry, and the transformation below changes coordinates in place,
  // so it works on a clone.
  GeometryPtr geometry(source_geometry->clone());
  // Curves become chains of straight segments here, as AddGeometry has cases for straight shapes
  // only. It happens before the transformation, so the segments are laid out in the source's
  // coordinates.
  if (OGR_GT_IsNonLinear(geometry->getGeometryType())) geometry.reset(geometry->getLinearGeometry());
  if (transform_ && geometry->transform(transform_.get()) != OGRERR_NONE) {
    Skip(base.id, "coordinates that cannot be transformed to EPSG:" + std::to_string(epsg_));
    return;
  }
  if (!InZone(*geometry, base.id)) return;
  if (text_field_ >= 0 || feature.GetStyleString()) {
    std::string text = text_field_ >= 0 ? FieldText(feature, text_field_) : std::string();
    const std::string style = feature.GetStyleString() ? feature.GetStyleString() : "";
    // The text field comes first and the style's label is the fallback. The label also covers
    // formats without a text field.
    if (text.empty()) text = is_dxf_ ? DecodeDxfEscapes(StyleParameter(style, "t")) : StyleParameter(style, "t");
    // Only a point can carry a text. A line or area with a label falls through to AddGeometry and
    // its label is not used.
    if (!text.empty() && wkbFlatten(geometry->getGeometryType()) == wkbPoint) {
      base.kind = FeatureKind::kText;
      base.text = text;
      base.text_height = LeadingNumber(StyleParameter(style, "s"));
      // Style angles are in degrees and ours in radians, so a:90 becomes about 1.5708.
      base.text_angle = LeadingNumber(StyleParameter(style, "a")) * kRadiansPerDegree;
      base.justification = Justification(static_cast<int>(LeadingNumber(StyleParameter(style, "p"))));
      const OGRPoint* p = geometry->toPoint();
      base.point = ogr::ToHost(p->getX(), p->getY());
      sink_(std::move(base));
      return;
    }
  }
  AddGeometry(*geometry, std::move(base));
}

// The feature is taken by value, so each part of a collection can fill in its own copy. Flattening
// the type makes shapes with heights take the same cases as flat ones, and only x and y are
// carried over.
void LayerReader::AddGeometry(const OGRGeometry& geometry, SourceFeature base) {
  switch (wkbFlatten(geometry.getGeometryType())) {
    case wkbPoint: {
      const OGRPoint* p = geometry.toPoint();
      base.kind = FeatureKind::kPoint;
      base.point = ogr::ToHost(p->getX(), p->getY());
      sink_(std::move(base));
      return;
    }
    case wkbLineString:
    case wkbLinearRing: {
      const OGRLineString* line = geometry.toLineString();
      if (line->getNumPoints() < 2) {
        Skip(base.id, "a line with fewer than two points");
        return;
      }
      // Four points are a triangle with its first point repeated. A closed line with fewer
      // encloses nothing and goes on as a line.
      if (line->get_IsClosed() && line->getNumPoints() >= 4) {
        // A closed polyline of a drawing is an area.
        auto polygon = std::make_unique<OGRPolygon>();
        auto* ring = new OGRLinearRing();
        for (int i = 0; i < line->getNumPoints(); ++i) ring->addPoint(line->getX(i), line->getY(i));
        polygon->addRingDirectly(ring);
        AddArea(GeometryPtr(polygon.release()), base);
        return;
      }
      base.kind = FeatureKind::kLine;
      for (int i = 0; i < line->getNumPoints(); ++i) base.line.AddVertex(ogr::ToHost(line->getX(i), line->getY(i)));
      sink_(std::move(base));
      return;
    }
    // A multipolygon stays one feature with several outer rings, unlike the collections below,
    // which are split.
    case wkbPolygon:
    case wkbMultiPolygon:
      AddArea(GeometryPtr(geometry.clone()), base);
      return;
    case wkbMultiPoint:
    case wkbMultiLineString:
    case wkbGeometryCollection: {
      const OGRGeometryCollection* collection = geometry.toGeometryCollection();
      for (int i = 0; i < collection->getNumGeometries(); ++i) {
        SourceFeature part = base;
        // Parts count from 1 and nest: the second part of feature #7 is #7.2, and the first part
        // within that is #7.2.1.
        part.id = base.id + "." + std::to_string(i + 1);
        AddGeometry(*collection->getGeometryRef(i), std::move(part));
      }
      return;
    }
    default:
      Skip(base.id, std::string("a geometry of type ") + OGRGeometryTypeToName(geometry.getGeometryType()) +
                        ", which has no meaning in a drawing here");
  }
}

// On success the feature is moved into the sink, so the caller must not use it afterwards. Its id
// is still intact when the area is skipped.
void LayerReader::AddArea(GeometryPtr polygon, SourceFeature& feature) {
  if (!polygon->IsValid()) {
    GeometryPtr fixed(polygon->MakeValid());
    std::vector<const OGRPolygon*> parts;
    if (fixed) {
      const OGRwkbGeometryType type = wkbFlatten(fixed->getGeometryType());
      if (type == wkbPolygon) {
        parts.push_back(fixed->toPolygon());
      } else if (type == wkbMultiPolygon || type == wkbGeometryCollection) {
        // A repair can leave lines or points beside the areas. Those are passed over and only
        // polygons are counted, including the ones inside a nested multipolygon.
        for (const OGRGeometry* part : *fixed->toGeometryCollection()) {
          if (wkbFlatten(part->getGeometryType()) == wkbPolygon) parts.push_back(part->toPolygon());
          if (wkbFlatten(part->getGeometryType()) == wkbMultiPolygon) {
            for (const OGRPolygon* p : *part->toMultiPolygon()) parts.push_back(p);
          }
        }
      }
    }
    // A repair is accepted only when it leaves one area, since the attributes describe a single
    // one. A figure-of-eight outline falls into two triangles and is skipped; a failed repair
    // counts as 0 areas.
    if (parts.size() != 1) {
      Skip(feature.id, "an invalid polygon (self-intersecting or degenerate); make-valid gives " +
                           std::to_string(parts.size()) + " areas, not one");
      return;
    }
    // The parts point into fixed, which is destroyed at the end of this block, so the chosen one
    // is cloned.
    polygon.reset(parts.front()->clone());
    feature.repaired = true;
  }
  feature.kind = FeatureKind::kArea;
  feature.area = ogr::ToHostArea(*polygon);
  // ToHostArea leaves out outlines of fewer than four points, so the result may be empty. This has
  // to be checked before InsidePoint, which takes the first outer ring.
  if (feature.area.Empty()) {
    Skip(feature.id, "an area without an outline");
    return;
  }
  feature.point = ogr::InsidePoint(*polygon, feature.area);
  sink_(std::move(feature));
}

// The encoding to give GDAL's DXF driver for the file at path, from its
// header; none when the header tells nothing or the user set DXF_ENCODING
// (in the environment or GDAL's configuration), which then holds.
std::optional<DxfEncoding> DxfEncodingToGive(const std::string& path) {
  // An empty setting counts as set too, since only a null pointer means that there is none.
  if (CPLGetConfigOption("DXF_ENCODING", nullptr)) return std::nullopt;
  return DetectDxfEncoding(path);
}

// The driver takes DXF_ENCODING while it opens the file (it recodes every
// text with what it decided then), so the option is set for this one open
// and this thread only.
GDALDatasetUniquePtr OpenVector(const std::string& path, const std::optional<DxfEncoding>& encoding) {
  // The object lives until the return value has been made, so the option covers the whole open and
  // is put back afterwards. Without an encoding nothing is changed.
  std::optional<ogr::ScopedThreadConfigOption> dxf_encoding;
  if (encoding) dxf_encoding.emplace("DXF_ENCODING", encoding->name);
  return GDALDatasetUniquePtr(
      GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
}

}  // namespace

// Every file is opened and checked before the first feature is read, so a bad path or format
// throws before the sink has been called. The sink then receives features in the order of sources,
// layers and features.
SourceData ReadSources(const ReadOptions& options, const FeatureSink& sink) {
  ogr::EnsureGdal();
  if (options.sources.empty()) throw GisError("no source to import");
  std::vector<OpenSource> sources;
  std::vector<std::string> notes;
  for (const std::string& path : options.sources) {
    std::error_code error;
    // With the error code form a path that cannot be examined counts as missing instead of
    // throwing a filesystem exception.
    if (!std::filesystem::exists(path, error)) throw GisError(path + ": no such file");
    // Clears the message of an earlier file, so that LastError below speaks of this one.
    CPLErrorReset();
    const std::optional<DxfEncoding> encoding = DxfEncodingToGive(path);
    GDALDatasetUniquePtr dataset = OpenVector(path, encoding);
    if (!dataset) {
      const std::string why = ogr::LastError();
      throw GisError(path + ": not a vector format GDAL reads" + (why.empty() ? "" : " (" + why + ")"));
    }
    RefuseRecursiveViews(path, *dataset);
    if (dataset->GetLayerCount() == 0) throw GisError(path + ": holds no vector layers");
    const std::string name = std::filesystem::path(path).filename().string();
    // The encoding was looked for before the driver was known, so the note is written only once
    // GDAL has opened the file as DXF.
    if (encoding && std::string(dataset->GetDriverName()) == "DXF") {
      notes.push_back(name + ": texts read as " + encoding->name + " (" + encoding->reason + ")");
    }
    sources.push_back({path, name, std::move(dataset)});
  }
  SourceData data;
  data.notes = std::move(notes);
  // A zone given by the user wins and the sources are not searched for one.
  data.epsg = options.epsg ? *options.epsg : ChooseZone(sources);
  for (OpenSource& source : sources) {
    // The layers belong to the datasets in sources, which stay open until all of them have been
    // read.
    for (OGRLayer* layer : source.dataset->GetLayers())
      LayerReader(options, source, *layer, data.epsg, data, sink).Read();
  }
  return data;
}

}  // namespace kroki::gis::gdal
