// HostApp: the host application as the operations see it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "host/coord.h"
#include "host/drawing_units.h"
#include "host/enum_set.h"
#include "host/host_layers.h"
#include "host/host_math.h"
#include "host/object.h"
#include "host/picks.h"
#include "host/polyline.h"
#include "host/scan.h"
#include "host/view_events.h"
#include "host/world_type.h"

namespace kroki::host {

class HostSelection;

// Result of HostApp::IntersectObjects: the number of pieces of the common
// part and its longest piece.
struct Intersection {
  int count = 0;
  HostPolyline longest;
};

// A drawing as a host holds it. Front ends that know the host read it as
// the host's own type (the embedded host's documents derive from this).
class HostDrawing {
 public:
  virtual ~HostDrawing() = default;
};

// How a drawing numbers what is added to it next: drawing indices and
// layer indices are never given twice, so each only grows.
struct DrawingNumbers {
  int next_object = 0;  // the drawing index of the next object added
  int next_layer = 0;   // the index of the next new layer

  friend bool operator==(const DrawingNumbers&, const DrawingNumbers&) = default;
};

// The host application: documents, the active drawing's objects, scans,
// text metrics, transforms, picks and view events. All calls act on the
// active drawing; a call that needs one when none is open throws HostError.
class HostApp {
 public:
  virtual ~HostApp() = default;

  virtual HostLayers& Layers() = 0;
  HostMath& Math() { return math_; }

  // --- Scans -------------------------------------------------------------
  // Objects whose extent touches window (none: the whole drawing), on the
  // layers of `layers` and of the types of `types`, in ascending drawing
  // index, from a snapshot taken now: objects added during the scan are not
  // visited, deleted ones are skipped, replaced ones are seen as replaced.
  virtual HostScan BeginScan(const std::optional<HostWorldType>& window, const HostEnumSet& layers,
                             const HostEnumSet& types) = 0;

  // --- Objects by drawing index -------------------------------------------
  // Drawing indices are fixed for an object's life and never reused in a
  // drawing. Each throws HostError naming the index when it holds nothing.
  virtual HostObject ReadObject(int index) const = 0;
  virtual void ReplaceObject(int index, const HostObject& object) = 0;
  virtual void DeleteObject(int index) = 0;
  // Draws the object; returns its new drawing index. Throws HostError when
  // its layer does not exist or its type is unknown.
  virtual int AddObject(const HostObject& object) = 0;

  // --- New values ----------------------------------------------------------
  HostObject NewObjectHolder() const { return {}; }
  HostPolyline NewPolyline() const { return {}; }
  HostComplexPoly NewComplexPoly() const { return {}; }
  HostCoord NewCoord(double y, double x, double z = 0.0) const { return HostCoord(x, y, z); }
  HostWorldType NewWorldType() const { return {}; }
  HostEnumSet NewEnumSet() const { return {}; }
  HostCollection NewCollection() const { return {}; }
  HostPolyList NewPolyList() const { return {}; }
  std::unique_ptr<HostSelection> NewSelection();

  // --- Object makers (nothing is drawn until AddObject) ---------------------
  HostObject MakeLineObject(const HostCoord& p1, const HostCoord& p2, int layer, int line_type,
                            double line_width) const;
  // kind is the host's style code: an odd code (1, 3, 17, ...) makes a
  // closed area of the polyline, an even one an open polyline.
  HostObject MakePolylineObject(const std::string& name, int kind, int layer, int line_type, double line_width,
                                const HostPolyline& geometry) const;
  // attribute: the text attribute, handed on unchanged; flag: the text flag.
  HostObject MakeTextObject(const HostCoord& anchor, const std::string& text, int attribute, int flag, double height,
                            double angle, const std::string& justification, int layer) const;
  HostObject MakePointObject(const HostCoord& p, const std::string& name, const std::string& code, int layer) const;
  HostObject MakeSymbolObject(const HostCoord& p, int symbol_no, int flag, double size, double angle, int layer) const;
  HostObject MakeCircleObject(const HostCoord& centre, double radius, int layer, int line_type,
                              double line_width) const;
  // Gives `area` (an area object: name, layer, attributes) the geometry and
  // draws it; returns its drawing index.
  int MakeComplexObject(HostObject area, const HostComplexPoly& geometry);

  // --- Geometry ---------------------------------------------------------------
  // The point a text is placed by (its anchor).
  HostCoord TextAnchor(const HostObject& text) const;
  // Drawn width of a text object in drawing units.
  double TextLength(const HostObject& text) const;
  // Sets the transform used by TransformObject: points move from `from`
  // to the `to` given there, scaled by scale_per_mille / 1000.
  void SetTransform(const HostCoord& from, const HostCoord& to, double scale_per_mille);
  // Maps every point p of object to to + (p - from) * scale / 1000 and
  // scales text heights, radii and symbol sizes by the same factor.
  void TransformObject(const HostCoord& to, HostObject& object) const;
  // Common part of a and b (areas as areas, lines as lines): the number of
  // its pieces and its longest piece (an area's outline, a line, or a
  // single point). Two areas sharing an edge give the shared border as an
  // open polyline; areas touching at a corner give one piece, a point.
  Intersection IntersectObjects(const HostObject& a, const HostObject& b) const;
  // The object's box; for a point a square of ±0.05 around it.
  HostWorldType ObjectExtent(const HostObject& object) const { return object.Extent(); }

  // --- User --------------------------------------------------------------------
  std::optional<HostCoord> PickPoint(const std::string& prompt);
  std::optional<HostCoord> PickSecondPoint(const std::string& prompt, const HostCoord& from);
  std::optional<HostCoord> PickPlace(const std::string& prompt, const HostObject& preview);
  // False on cancel; otherwise the picked objects (locked layers and wrong
  // types left out) are in `picked`.
  bool PickObjects(const std::string& prompt, const HostEnumSet& types, HostCollection& picked,
                   PickCount count = PickCount::kSeveral);
  virtual void HighlightObject(int index, int mode) = 0;
  virtual void ZoomWindow(const HostWorldType& window, int mode = -1) = 0;
  virtual void Redraw() = 0;
  virtual void Regen() = 0;
  virtual void ProgressBegin(const std::string& caption, int total) = 0;
  virtual void ProgressStep(int done) = 0;
  virtual void ProgressEnd() = 0;

  // The provider that answers picks; the host does not own it. Without one
  // every pick is a cancel.
  void SetPickProvider(PickProvider* provider) { picks_ = provider; }
  PickProvider* GetPickProvider() const { return picks_; }
  // Listeners are not owned and must outlive their subscription.
  virtual void Subscribe(ViewListener* listener) = 0;
  virtual void Unsubscribe(ViewListener* listener) = 0;

  // --- Files and documents ------------------------------------------------------
  // Opens a drawing (.ncz or .dxf) and makes it active. mode and view are
  // the host's arguments (1, −1).
  virtual void OpenDrawing(const std::string& path, int mode = 1, int view = -1) = 0;
  // Opens an untitled copy of a template drawing and makes it active.
  virtual void OpenTemplate(const std::string& path, int mode = 1) = 0;
  // Opens a new, empty, untitled drawing (in metres) and makes it active.
  virtual void NewDrawing() = 0;
  // Writes the active drawing (.ncz or .dxf by the extension), atomically.
  virtual void SaveDrawingAs(const std::string& path) = 0;
  // The box of all objects of the active drawing (null when empty).
  virtual HostWorldType DrawingExtent() const = 0;
  // "CLOSE ACTIVEPROJECT" closes the active drawing and reactivates the one
  // opened before it; "REGEN" refreshes. Others throw HostError.
  virtual void RunCommand(const std::string& command) = 0;
  // 34: the active drawing's folder with a trailing separator. Other codes
  // throw HostError.
  virtual std::string GetSystemValue(int code) const = 0;
  // The file of the active drawing; empty for one never saved (a template's
  // untitled copy).
  virtual std::string ActiveDrawingPath() const = 0;
  // Whether the active drawing holds changes that its file does not: made
  // since it was read, or since it was last saved to its own file.
  virtual bool ActiveDrawingModified() const = 0;
  // Makes the open drawing whose file is path the active one, the others
  // keeping their order; false, changing nothing, when no open drawing has
  // that file.
  virtual bool ActivateDrawing(const std::string& path) = 0;
  virtual void SetCurrentLayer(int layer) = 0;
  virtual int CurrentLayer() const = 0;
  // What a unit of the active drawing's coordinates stands for; saved with
  // the drawing. A new drawing is in metres, a template's copy in the
  // template's units.
  virtual DrawingUnits Units() const = 0;
  virtual void SetUnits(DrawingUnits units) = 0;
  virtual std::intptr_t MainWindowHandle() const { return 0; }

  // --- Work on other threads ---
  // A host of its own whose one drawing is a copy of the active drawing,
  // with this host's transform, for work on another thread that must
  // leave this host and its drawing alone; nothing when this host cannot
  // copy its drawing.
  virtual std::unique_ptr<HostApp> CopyForWorker() const { return nullptr; }
  // The active drawing itself, shared: for reading once nothing changes it
  // any more (a sketch saved and closed, rendered from memory instead of
  // being read again). Nothing when the host cannot share it.
  virtual std::shared_ptr<const HostDrawing> ShareActiveDrawing() const { return nullptr; }
  // The numbers the active drawing gives next.
  virtual DrawingNumbers NextNumbers() const { return {}; }
  // Makes the active drawing's next numbers at least these; the numbers
  // passed over stay unused, as those of deleted objects and layers do.
  // (Work done on a copy can then be repeated here with the numbers it
  // had there.)
  virtual void SkipNumbersBelow(const DrawingNumbers&) {}

 protected:
  // For CopyForWorker: the transform and math settings of another host.
  void CopyStateFrom(const HostApp& other) {
    math_ = other.math_;
    transform_from_ = other.transform_from_;
    transform_scale_ = other.transform_scale_;
  }

 private:
  HostMath math_;
  PickProvider* picks_ = nullptr;
  HostCoord transform_from_;
  double transform_scale_ = 1000.0;
};

// A selection made by HostApp::NewSelection: objects the user picks or the
// operation adds by drawing index.
class HostSelection {
 public:
  explicit HostSelection(HostApp& app) : app_(app) {}
  // False when cancelled; picked objects are added to the selection.
  bool Pick(const std::string& prompt, const HostEnumSet& types, PickCount count = PickCount::kSeveral);
  int Count() const { return static_cast<int>(indices_.size()); }
  // Reads the object now held at the i-th selected index.
  HostObject Item(int i) const;
  int ItemIndex(int i) const;
  // Adds a drawing index (once); throws HostError when it holds nothing.
  void AddByIndex(int index);
  // Deletes every selected object from the drawing and empties the
  // selection.
  void DeletePicked();

 private:
  HostApp& app_;
  std::vector<int> indices_;
};

}  // namespace kroki::host
