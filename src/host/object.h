// HostObject: a detached copy of one drawing object.
#pragma once

#include <string>

#include "host/coord.h"
#include "host/polyline.h"
#include "host/world_type.h"

namespace kroki::host {

// Object type codes used in scans, sets and files.
enum TypeCode : int {
  kTypeNone = 0,
  kTypePoint = 1,
  kTypeLine = 2,
  kTypeCircle = 3,
  kTypeText = 5,
  kTypeSymbol = 6,
  kTypePolyline = 7,  // an open polyline or an area (closed, maybe with holes)
};

// True for the type codes above except kTypeNone.
bool IsKnownTypeCode(int code);

// An object of the drawing as a value. Reading, scanning and making objects
// never changes the drawing; only HostApp::AddObject, ReplaceObject and
// DeleteObject do. What each attribute means per type:
//  - point (1): Point1 the position, Name the point name, PointCode;
//  - line (2): Point1 and Point2 the ends;
//  - circle (3): Point1 the centre, Radius;
//  - text (5): Point1 the anchor (the point the justification refers to),
//    TextValue, TextHeight, TextAngle, Justification, the text attribute
//    (read as VertexCount) and TextFlag;
//  - symbol (6): Point1 the insertion point, SymbolNo, SymbolFlag,
//    SymbolSize, SymbolAngle;
//  - polyline or area (7): ComplexPolygon; Polyline is its first outer
//    ring; an open polyline has one open ring and no holes.
// Angles are radians counter-clockwise from +Y (east) as seen on screen.
class HostObject {
 public:
  HostObject() = default;

  int TypeCode() const { return type_; }
  void SetTypeCode(int type) { type_ = type; }
  int LayerIndex() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  const std::string& GisKey() const { return gis_key_; }
  void SetGisKey(std::string key) { gis_key_ = std::move(key); }

  // 0 means "by layer".
  int Colour() const { return colour_; }
  void SetColour(int colour) { colour_ = colour; }
  int LineType() const { return line_type_; }
  void SetLineType(int line_type) { line_type_ = line_type; }
  double LineWidth() const { return line_width_; }
  void SetLineWidth(double width) { line_width_ = width; }
  double LineScale() const { return line_scale_; }
  void SetLineScale(double scale) { line_scale_ = scale; }
  // The area registered for a parcel (title deed), stored with the object.
  double RegisteredArea() const { return registered_area_; }
  void SetRegisteredArea(double area) { registered_area_ = area; }

  const HostCoord& Point1() const { return p1_; }
  void SetPoint1(const HostCoord& p) { p1_ = p; }
  const HostCoord& Point2() const { return p2_; }
  void SetPoint2(const HostCoord& p) { p2_ = p; }

  const std::string& PointCode() const { return point_code_; }
  void SetPointCode(std::string code) { point_code_ = std::move(code); }

  const std::string& TextValue() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  double TextHeight() const { return height_; }
  void SetTextHeight(double height) { height_ = height; }
  double TextAngle() const { return angle_; }
  void SetTextAngle(double angle) { angle_ = angle; }
  // "L", "M", "R" or one of TL TC TR ML MC MR BL BC BR.
  const std::string& Justification() const { return justification_; }
  void SetJustification(std::string code) { justification_ = std::move(code); }
  int TextAttribute() const { return text_attribute_; }
  void SetTextAttribute(int attribute) { text_attribute_ = attribute; }
  int TextFlag() const { return text_flag_; }
  void SetTextFlag(int flag) { text_flag_ = flag; }

  double Radius() const { return radius_; }
  void SetRadius(double r) { radius_ = r; }

  int SymbolNo() const { return symbol_no_; }
  void SetSymbolNo(int no) { symbol_no_ = no; }
  int SymbolFlag() const { return symbol_flag_; }
  void SetSymbolFlag(int flag) { symbol_flag_ = flag; }
  double SymbolSize() const { return symbol_size_; }
  void SetSymbolSize(double size) { symbol_size_ = size; }
  double SymbolAngle() const { return angle_; }
  void SetSymbolAngle(double angle) { angle_ = angle; }

  // Areas and polylines.
  const HostComplexPoly& ComplexPolygon() const { return geometry_; }
  void SetComplexPolygon(HostComplexPoly geometry) { geometry_ = std::move(geometry); }
  // The first outer ring (an empty polyline when there is none); for a
  // line, the open polyline Point1-Point2.
  HostPolyline Polyline() const;
  void SetPolyline(HostPolyline ring);
  // The first ring's closed flag as given.
  bool IsClosed() const;
  // True for an area: a polyline object whose first ring is closed or ends
  // on its first vertex (HostPolyline::IsRing). Area, containment and the
  // geometry operations take such an object as an area; files keep it as
  // it was drawn.
  bool IsRing() const;

  // Vertices of the first ring for a polyline or area, 2 for a line, 1 for
  // a point, circle or symbol; for a text the text attribute.
  int VertexCount() const;

  // The object's box. Points are a square of ±0.05 around them; texts the
  // box of their drawn outline (see TextOutline in host/text_metrics.h).
  HostWorldType Extent() const;
  // Area of an area object (IsRing), 0 for the other types.
  double Area() const;
  // Polyline length (with the closing segment when closed), line length,
  // circle circumference; 0 otherwise.
  double Length() const;
  // Areas (IsRing): inside or on the boundary, holes excluded. Circles: within the
  // radius. Other types: false.
  bool ContainsPoint(const HostCoord& p) const;

  // Turns the object about centre by angle (radians, counter-clockwise):
  // every point, and the angle of texts and symbols.
  void RotateBy(double angle, const HostCoord& centre);
  // Applies p -> to + (p - from) * factor to every point and scales text
  // heights, radii and symbol sizes by factor.
  void Transform(const HostCoord& from, const HostCoord& to, double factor);

  friend bool operator==(const HostObject&, const HostObject&) = default;

 private:
  int type_ = kTypeNone;
  int layer_ = 0;
  std::string name_;
  std::string tag_;
  std::string gis_key_;
  int colour_ = 0;
  int line_type_ = 0;
  double line_width_ = 0.0;
  double line_scale_ = 0.0;
  double registered_area_ = 0.0;
  HostCoord p1_;
  HostCoord p2_;
  std::string point_code_;
  std::string text_;
  double height_ = 0.0;
  double angle_ = 0.0;
  std::string justification_ = "L";
  int text_attribute_ = 0;
  int text_flag_ = 0;
  double radius_ = 0.0;
  int symbol_no_ = 0;
  int symbol_flag_ = 0;
  double symbol_size_ = 0.0;
  HostComplexPoly geometry_;
};

}  // namespace kroki::host
