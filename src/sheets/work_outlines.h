// The working outlines of the automatic division on "PARSELYDK", found by
// name without scanning the whole layer.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/host_app.h"

namespace kroki::sheets {

// Number of characters (code points) of a UTF-8 text, counted as
// FirstCharacters counts them.
std::size_t Utf8Length(const std::string& text);

// An index of the outlines on the working layer by name and drawing index.
// The division keeps it up to date as it draws and deletes outlines, so
// that "the outline named N" (the one with the lowest drawing index, as a
// scan would meet it first) costs a lookup, not a scan of a layer that
// holds every block divided so far. Objects that other code adds to or
// deletes from the layer while an index lives are not seen by it.
class WorkOutlines {
 public:
  // layer: the working layer's index (it must exist).
  WorkOutlines(host::HostApp& host, int layer) : host_(host), layer_(layer) {}

  int Layer() const { return layer_; }
  host::HostApp& Host() { return host_; }

  // Records every area and polyline (type 7) the working layer holds now.
  void LoadLayer();
  // Draws a closed outline named name with the line type, width 0; returns
  // its drawing index.
  int Add(const std::string& name, int line_type, const host::HostPolyline& ring);
  // Deletes the object from the drawing and from the index.
  void Delete(int index);
  bool Holds(int index) const { return names_.count(index) > 0; }

  // The lowest drawing index of an outline with this name.
  std::optional<int> Find(const std::string& name) const;
  // The same among the outlines whose extent touches window.
  std::optional<int> FindWithin(const std::string& name, const host::HostWorldType& window) const;
  // The outlines whose name up to the first "/" equals block, ascending
  // drawing index.
  std::vector<int> OfBlock(const std::string& block) const;
  // Every indexed outline, ascending drawing index.
  std::vector<int> All() const;

  host::HostObject Read(int index) const { return host_.ReadObject(index); }
  const std::string& NameOf(int index) const { return names_.at(index); }

 private:
  host::HostApp& host_;
  int layer_;
  std::unordered_map<std::string, std::set<int>> by_name_;
  std::map<int, std::string> names_;
};

}  // namespace kroki::sheets
