// The choice of the objects that go into the sketch of one sheet, on the
// project drawing, before the sketch is opened.
#pragma once

#include "app/workspace.h"
#include "sketch/layer_list.h"
#include "sketch/sheet_collection.h"
#include "sketch/sheet_geometry.h"
#include "sketch/sketch_mode.h"

namespace kroki::sketch {

// Appends the block-number text to the collection: the block number at the
// sheet polygon's centroid, middle-centred, angle 0, on the block-number
// layer, colour 1, tag "Adano", at block.block_number_height (a height of
// 0 becomes 4.0 and stays so for the rest of the block). On failure (no
// block-number layer in the drawing, among others) logs "Adano yazısı
// eklenemedi...." + the message and returns; nothing propagates.
void AddBlockNumberText(app::Workspace& workspace, BlockLayers& block, const SheetGeometry& sheet,
                        SheetCollection& collection);

// Scans the neighbourhood's extent on the block's scan layers and
// collects, classified (GisKey "in", "out", "komsuparsel", "KOMSUADA",
// "KOMSUYAZI", "icBina" or a neighbouring sheet's key), the objects of the
// sheet and of its surroundings: areas (backup parcels, neighbouring
// blocks and areas cut to the neighbourhood, neighbouring sheets' outlines
// cut to it, other areas whose centroid lies in the sheet), lines cut to
// the neighbourhood, texts (tagged with the parcel, block or building that
// holds them), points (copied at coordinates cut to Koor_digit), circles
// and symbols. Writes the koor rows of the sheet's points (and of
// neighbouring points named P...). The project drawing is not changed,
// except that an object whose handling fails is moved to layer 0 (and,
// in the fit mode, logged as name + "HATA:" + message). Other errors
// propagate.
void SelectSheetObjects(app::Workspace& workspace, const BlockLayers& block, const SheetGeometry& sheet,
                        SketchMode mode, SheetCollection& collection);

}  // namespace kroki::sketch
