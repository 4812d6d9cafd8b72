// The clean-up passes of sketch editing: lines that do not belong to the
// sheet, and what lies inside the neighbouring parcels and blocks, which
// get their numbers instead.
//
// They work on the active drawing (the sketch of one sheet) with the block
// of the sheet and the sketch's rotation (radians; 0 when the sketch is
// not turned), and read the layer roles as resolved against the sketch.
#pragma once

#include <string>

#include "app/workspace.h"

namespace kroki::sketch {

// Deletes the lines of the sketch layers (role KROKI_LAYER) that the sheet
// does not own. Lines on detail-text layers (DETAYYAZI) always stay. A line
// on an outer layer (DIS_LAYER) goes unless it is a hatch tick ("trm") or
// carries the block in its tag; a line on any other layer goes the same
// way unless its class (GisKey) is "in" or "out"; and a line of class "in"
// on "HATLAR" goes unless it is a hatch tick. No guard of its own.
void DeleteStrayLines(app::Workspace& workspace, const std::string& block);

// For every neighbour parcel (an area on "PARSELYDK"): deletes what lies
// inside its outline shrunk by 0.2 and does not belong to the sheet —
// points (but point-name labels), lines (but hatch ticks, lines tagged
// with the block and lines of a parcel on a detail-text layer), circles
// and symbols, texts (but frontage texts on "CEPHE") — leaving template
// objects alone; then writes its parcel number (the part of its name after
// "/") at the shrunk outline's centroid on the parcel-number layer (made
// when the sketch does not hold it, as when the profile leaves it out of
// the sketch; the same for the other number layers below) (class
// "komsu", colour 0) and, with the setting KOMSUESKIPARSEL, its old number
// from ParselGeo 3.0 below (colour 1). An outline that cannot be shrunk
// is logged (name + " buffer hata") and used as it is. An error shows the
// error box "<area>__<last object> Komşu parsel içini temizlede Hata
// oluştu..<message>" and ends the pass.
void ClearNeighbourParcels(app::Workspace& workspace, const std::string& block, double rotation);

// For every neighbour block (an area on the block layer whose class is
// "KOMSUADA"): deletes the points, lines, circles and symbols with a point
// inside its outline grown by 0.1, except those of the sheet (class "in"),
// hatch ticks, point-name labels, template objects and what lies on the
// legend, frontage or boundary-line layers (nothing when the block lies on
// a detail-text layer); then writes the block number at the grown
// outline's centroid on the block-number layer (class "KOMSUADA", colour
// 0). An error shows the error box "Komşu Ada içini temizlede Hata
// oluştu.." + its message and ends the pass.
void ClearNeighbourBlocks(app::Workspace& workspace, double rotation);

}  // namespace kroki::sketch
