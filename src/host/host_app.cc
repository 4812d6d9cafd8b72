/*
 * Builds drawable objects as plain values, carries out the user's picks, and keeps a list of
 * chosen drawing indices that can be read or deleted together. The makers only fill in a
 * HostObject; nothing reaches the drawing until AddObject, which MakeComplexObject calls itself.
 * Picks go to the pick provider, are filtered by HostApp::PickObjects and then merged into a
 * HostSelection. A selection stores indices, not objects, so each read goes back to the host and
 * sees the drawing as it is then. SetTransform leaves its origin and scale in the host for later
 * TransformObject calls.
 */
#include "host/host_app.h"

#include <algorithm>
#include <string>

#include "host/errors.h"
#include "host/geos_ops.h"
#include "host/text_metrics.h"

namespace kroki::host {

// The selection keeps a reference to this host, so the host must outlive it.
std::unique_ptr<HostSelection> HostApp::NewSelection() { return std::make_unique<HostSelection>(*this); }

HostObject HostApp::MakeLineObject(const HostCoord& p1, const HostCoord& p2, int layer, int line_type,
                                   double line_width) const {
  HostObject line;
  line.SetTypeCode(kTypeLine);
  line.SetPoint1(p1);
  line.SetPoint2(p2);
  line.SetLayer(layer);
  line.SetLineType(line_type);
  line.SetLineWidth(line_width);
  return line;
}

HostObject HostApp::MakePolylineObject(const std::string& name, int kind, int layer, int line_type, double line_width,
                                       const HostPolyline& geometry) const {
  HostObject object;
  object.SetTypeCode(kTypePolyline);
  object.SetName(name);
  object.SetLayer(layer);
  object.SetLineType(line_type);
  object.SetLineWidth(line_width);
  HostPolyline ring = geometry;
  // Only the lowest bit decides: 17 & 1 is 1, a closed area; 16 & 1 is 0, an open polyline.
  const bool closed = (kind & 1) != 0;
  ring.SetClosed(closed);
  // A square given as five vertices, the last equal to the first, is stored as four. The count
  // test keeps a single vertex, which always equals itself, from being removed. An open polyline
  // keeps its repeated end point.
  if (closed && ring.VertexCount() > 1 && ring.Vertex(0) == ring.Vertex(ring.VertexCount() - 1)) {
    // A closed ring keeps its closing segment implied.
    ring.MutableVertices().pop_back();
  }
  object.SetComplexPolygon(HostComplexPoly({std::move(ring)}, {}));
  return object;
}

HostObject HostApp::MakeTextObject(const HostCoord& anchor, const std::string& text, int attribute, int flag,
                                   double height, double angle, const std::string& justification, int layer) const {
  static const char* const kCodes[] = {"L", "M", "R", "TL", "TC", "TR", "ML", "MC", "MR", "BL", "BC", "BR"};
  // The match is exact, so "tl" or an empty string throws before any object is built.
  if (std::find(std::begin(kCodes), std::end(kCodes), justification) == std::end(kCodes)) {
    throw HostError("unknown text justification \"" + justification + "\"");
  }
  HostObject object;
  object.SetTypeCode(kTypeText);
  object.SetPoint1(anchor);
  object.SetText(text);
  object.SetTextAttribute(attribute);
  object.SetTextFlag(flag);
  object.SetTextHeight(height);
  object.SetTextAngle(angle);
  object.SetJustification(justification);
  object.SetLayer(layer);
  return object;
}

HostObject HostApp::MakePointObject(const HostCoord& p, const std::string& name, const std::string& code,
                                    int layer) const {
  HostObject object;
  object.SetTypeCode(kTypePoint);
  object.SetPoint1(p);
  object.SetName(name);
  object.SetPointCode(code);
  object.SetLayer(layer);
  return object;
}

HostObject HostApp::MakeSymbolObject(const HostCoord& p, int symbol_no, int flag, double size, double angle,
                                     int layer) const {
  HostObject object;
  object.SetTypeCode(kTypeSymbol);
  object.SetPoint1(p);
  object.SetSymbolNo(symbol_no);
  object.SetSymbolFlag(flag);
  object.SetSymbolSize(size);
  object.SetSymbolAngle(angle);
  object.SetLayer(layer);
  return object;
}

HostObject HostApp::MakeCircleObject(const HostCoord& centre, double radius, int layer, int line_type,
                                     double line_width) const {
  HostObject object;
  object.SetTypeCode(kTypeCircle);
  object.SetPoint1(centre);
  object.SetRadius(radius);
  object.SetLayer(layer);
  object.SetLineType(line_type);
  object.SetLineWidth(line_width);
  return object;
}

// The area is taken by value: the caller's object keeps its own type and geometry, while the copy
// becomes a polyline whatever type it had.
int HostApp::MakeComplexObject(HostObject area, const HostComplexPoly& geometry) {
  area.SetTypeCode(kTypePolyline);
  HostComplexPoly closed;
  for (const HostPolyline& ring : geometry.OuterRings()) closed.AddOuterRing(ring);
  for (const HostPolyline& ring : geometry.Holes()) closed.AddHole(ring);
  area.SetComplexPolygon(std::move(closed));
  return AddObject(area);
}

HostCoord HostApp::TextAnchor(const HostObject& text) const {
  if (text.TypeCode() != kTypeText) throw HostError("TextAnchor: the object is not a text");
  return text.Point1();
}

double HostApp::TextLength(const HostObject& text) const {
  if (text.TypeCode() != kTypeText) throw HostError("TextLength: the object is not a text");
  // Only the string and its height count; the text's angle does not change the result.
  return TextWidth(text.TextValue(), text.TextHeight());
}

// The target is not stored, because each TransformObject call brings its own; one setting can thus
// serve several placements.
void HostApp::SetTransform(const HostCoord& from, const HostCoord&, double scale_per_mille) {
  transform_from_ = from;
  transform_scale_ = scale_per_mille;
}

void HostApp::TransformObject(const HostCoord& to, HostObject& object) const {
  // Per mille becomes a plain factor here: 2500 gives 2.5, and the initial 1000 gives 1, leaving
  // sizes unchanged.
  object.Transform(transform_from_, to, transform_scale_ / 1000.0);
}

Intersection HostApp::IntersectObjects(const HostObject& a, const HostObject& b) const {
  return geos_ops::Intersect(a, b);
}

std::optional<HostCoord> HostApp::PickPoint(const std::string& prompt) {
  return picks_ ? picks_->PickPoint(prompt) : std::nullopt;
}

std::optional<HostCoord> HostApp::PickSecondPoint(const std::string& prompt, const HostCoord& from) {
  return picks_ ? picks_->PickSecondPoint(prompt, from) : std::nullopt;
}

std::optional<HostCoord> HostApp::PickPlace(const std::string& prompt, const HostObject& preview) {
  return picks_ ? picks_->PickPlace(prompt, preview) : std::nullopt;
}

bool HostApp::PickObjects(const std::string& prompt, const HostEnumSet& types, HostCollection& picked,
                          PickCount count) {
  // Cleared before anything can fail, so a cancelled pick never leaves objects from an earlier
  // one.
  picked.Clear();
  if (!picks_) return false;
  std::optional<std::vector<int>> indices = picks_->PickObjects(prompt, types, count);
  // No value means cancel; an empty list is still a completed pick and returns true.
  if (!indices) return false;
  for (int index : *indices) {
    HostObject object = ReadObject(index);
    // The provider's answer is filtered again here, so the type and lock rules hold whatever it
    // returns.
    if (!types.Matches(object.TypeCode())) continue;
    // Exists comes first because LayerAt throws for an empty index; an object whose layer is
    // missing is kept.
    if (Layers().Exists(object.LayerIndex()) && Layers().LayerAt(object.LayerIndex()).IsLocked()) continue;
    picked.Add(index, std::move(object));
  }
  return true;
}

bool HostSelection::Pick(const std::string& prompt, const HostEnumSet& types, PickCount count) {
  HostCollection picked;
  if (!app_.PickObjects(prompt, types, picked, count)) return false;
  for (int i = 0; i < picked.Count(); ++i) {
    const int index = picked.ItemIndex(i);
    // Picks add up without duplicates, in order of first choice: holding 3 and 7, a pick of 7 and
    // 9 leaves 3, 7, 9.
    if (std::find(indices_.begin(), indices_.end(), index) == indices_.end()) indices_.push_back(index);
  }
  return true;
}

// Throws HostError when the object has been deleted since it was selected.
HostObject HostSelection::Item(int i) const { return app_.ReadObject(ItemIndex(i)); }

int HostSelection::ItemIndex(int i) const {
  if (i < 0 || i >= Count()) {
    throw HostError("selection item " + std::to_string(i) + " out of range (the selection has " +
                    std::to_string(Count()) + ")");
  }
  return indices_[static_cast<std::size_t>(i)];
}

void HostSelection::AddByIndex(int index) {
  // Reading comes before the duplicate search, so even an index already listed throws once its
  // object is gone.
  app_.ReadObject(index);  // throws for an empty index
  if (std::find(indices_.begin(), indices_.end(), index) == indices_.end()) indices_.push_back(index);
}

void HostSelection::DeletePicked() {
  // DeleteObject throws for an index that holds nothing, so this loop relies on each index being
  // listed only once.
  for (int index : indices_) app_.DeleteObject(index);
  indices_.clear();
}

}  // namespace kroki::host
