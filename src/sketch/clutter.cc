#include "sketch/clutter.h"

#include <optional>

#include "sketch/sketch_names.h"

namespace kroki::sketch {

int ClutterCount(host::HostApp& host, const host::HostObject& text) {
  const host::HostWorldType window = text.Extent();
  int lines = 0;
  int texts = 0;
  bool labelled = false;
  host::HostScan scan = host.BeginScan(window, {}, {});
  while (scan.Next()) {
    const host::HostObject& object = scan.Current();
    if (object.TypeCode() == host::kTypeLine) {
      host::HostCoord a = object.Point1();
      host::HostCoord b = object.Point2();
      if (window.ClipSegment(a, b)) ++lines;
    } else if (object.TypeCode() == host::kTypeText && object.Extent().Intersects(window)) {
      ++texts;
      if (object.Tag() == tag::kPointName || object.Tag() == tag::kAdjoiningBlockPoint) labelled = true;
    }
  }
  return labelled ? -1 : lines + texts;
}

}  // namespace kroki::sketch
