// DrawingUnits: what one unit of a drawing's coordinates stands for.
#pragma once

#include <optional>

namespace kroki::host {

// Project drawings are in metres on the ground; sketches and their
// templates in millimetres on the printed sheet. Drawing files record it,
// so that other programs measure and print the drawing at its true size.
enum class DrawingUnits { kMetres, kMillimetres };

// The code of the units in DXF's $INSUNITS header variable, which the
// .ncz drawing record stores too.
constexpr int InsUnitsCode(DrawingUnits units) { return units == DrawingUnits::kMillimetres ? 4 : 6; }

// The units of an $INSUNITS code; nothing for a code we do not draw in
// (inches, unitless and the others).
constexpr std::optional<DrawingUnits> DrawingUnitsOfCode(long long code) {
  if (code == 4) return DrawingUnits::kMillimetres;
  if (code == 6) return DrawingUnits::kMetres;
  return std::nullopt;
}

}  // namespace kroki::host
