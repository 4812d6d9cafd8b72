// Point names of a sketch: a label beside every boundary point of the
// sheet in the freest direction between its lines, polygon and
// adjoining-block point labels, and the removal of the points that do not
// belong to the sheet.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/workspace.h"
#include "db/roles.h"
#include "host/coord.h"

namespace kroki::sketch {

// The layer of the labels of adjoining-block points, made with colour 5
// when missing.
inline constexpr const char* kAdjoiningPointLayer = "BITISIKADA_PKN";
inline constexpr int kAdjoiningPointLayerColour = 5;

// The label a point of block gets, or nothing: the part after the first
// "/" of a name like 105/12 whose part before it is the block; a name
// holding "OS" whole; otherwise the number after the block's digits of the
// name (leading zeros of the name dropped first: 0105003 gives 3), when
// the name begins with the block and with none of project_blocks that is
// longer than block: in a project with blocks 10 and 101, point 101005 is
// point 5 of block 101, never point 1005 of block 10. Throws SketchError
// when those digits are not a whole number.
std::optional<std::string> PointLabelText(const std::string& name, const std::string& block,
                                          const std::vector<std::string>& project_blocks = {});

// The direction (grads) of the largest gap between the bearings of the
// lines at a point: the middle of the gap, a later gap winning a tie; a
// single bearing gives itself. bearings must not be empty.
double FreestDirection(std::vector<int> bearings);

// The decimal form of digits read as a whole number ("012" gives "12");
// throws SketchError naming the point name when they are not one.
std::string WholeNumberText(const std::string& digits, const std::string& name);

// Names the boundary points of the active sketch (points on the
// point-number layers of roles, which must have been resolved against the
// sketch), block being the sheet's block and rotation the angle of every
// label. An error in one point shows its error box and naming goes on;
// points outside the sheet are deleted even then.
// Returns the point-name labels written, for SettlePointNames.
struct PointNamePlace {
  int index = 0;          // the label's drawing index
  host::HostCoord point;  // the point it names
};
// What a folio changes in the naming: only the points inside a circle are
// named (and deleted when outside the sheet), every label goes on one
// layer, and adjoining-block points get no label.
struct PointNaming {
  struct Circle {
    host::HostCoord centre;
    double radius = 0.0;
  };
  std::optional<Circle> within;  // nothing: the whole drawing
  int label_layer = -1;          // -1: the point's own layer
  bool adjoining_labels = true;
};
std::vector<PointNamePlace> NameBoundaryPoints(app::Workspace& workspace, const db::RoleVariables& roles,
                                               const std::string& block, double rotation,
                                               const PointNaming& naming = {});

// Moves each label of places whose box meets another text's box (with a
// gap of a fifth of its height) or is crossed by a line, as the texts
// written after it may make it, to the nearest free place around its
// point: sixteen directions, the nearest to where it stood first, each at
// the least distance that keeps the point clear and then up to three half
// heights farther. A free place meets no text and is crossed by no line. A
// label that finds none stays where it was and is listed in the log.
void SettlePointNames(app::Workspace& workspace, const std::vector<PointNamePlace>& places);

}  // namespace kroki::sketch
