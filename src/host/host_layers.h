// HostLayers and HostLayer: the layers of the active drawing.
#pragma once

#include <string>

namespace kroki::host {

// One layer of the active drawing, addressed by its index. The properties
// document is an XML text whose root holds one child element per property,
// named after it (LayerLineConstW, LayerLineFix, LayerColor, ...).
class HostLayer {
 public:
  virtual ~HostLayer() = default;
  virtual int Index() const = 0;
  virtual std::string Name() const = 0;
  virtual int Colour() const = 0;
  virtual void SetColour(int colour) = 0;
  virtual bool IsOn() const = 0;
  virtual void TurnOn(bool on) = 0;
  virtual bool IsLocked() const = 0;
  // A locked layer's objects are left out of the user's picks.
  virtual void SetLocked(bool locked) = 0;
  virtual std::string PropertiesXml() const = 0;
  // Throws HostError when the text is not well-formed XML.
  virtual void SetPropertiesXml(const std::string& xml) = 0;
};

// The layer manager of the active drawing. Layer indices are fixed for a
// layer's life and never reused in a drawing: deleting a layer leaves its
// index empty, so sets of indices held by the operations stay valid.
// Layer 0 is named "0", always exists and cannot be deleted.
class HostLayers {
 public:
  virtual ~HostLayers() = default;
  // One more than the highest index ever given; some indices below may be
  // empty (see Exists).
  virtual int LayerCount() const = 0;
  virtual bool Exists(int index) const = 0;
  // Throws HostError naming the index when there is no layer at it.
  virtual HostLayer& LayerAt(int index) = 0;
  // −1 when the drawing has no such layer. Names compare exactly.
  virtual int IndexOf(const std::string& name) const = 0;
  // Creates the layer and returns its index; when it exists already, sets
  // nothing and returns the existing index.
  virtual int AddLayer(const std::string& name, int colour) = 0;
  // Removes the layer, with all its objects when with_objects is true;
  // otherwise its objects move to layer 0 and keep their drawing indices.
  // Throws HostError for layer 0 or an empty index.
  virtual void DeleteLayer(int index, bool with_objects = true) = 0;
};

}  // namespace kroki::host
