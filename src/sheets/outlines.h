// Sheet outlines on "PARSELKUME" and the sheet table parselkume.
#pragma once

#include <string>
#include <vector>

#include "app/workspace.h"
#include "host/host_app.h"
#include "host/object.h"
#include "sheets/block_area.h"

namespace kroki::sheets {

// Draws one outline per sheet of the block on "PARSELKUME" from the
// working outlines on "PARSELYDK": the union of the head's and its
// members' outlines, named after the head, keyed block + "_" + n with n
// the head's rank by integer parcel number; then RebuildSheetTable (also
// after an error, which then propagates).
//
// The heads are the block's ParselGeo rows without krkno; a head without
// a working outline draws nothing but still takes its number. The outline
// is the first ring of the union (non-zero rule) of the first outer rings
// of every working outline named after the head or a member; it is drawn
// as a closed area 5.0 wide in the colour block modulo 200 (3 once the
// table is rebuilt). "PARSELKUME" is created when missing, with colour 10
// and the properties LayerLineConstW 5, LayerLineFix 1 and LayerColor 1
// (the host keeps the layer colour and LayerColor as one value, so the
// layer ends with colour 1).
//
// Throws SheetError when the block number is not a whole number (the
// outline colour comes from it), and whatever the host, the database or
// the toolkit throws.
//
// A run over many blocks passes kDeferred and calls RebuildSheetTable once
// at its end (also after an error): rebuilding the whole table after every
// block would cost the drawing's sheets once per block, and nothing in
// between reads the table.
//
// The working outlines are those of the whole layer, or, with an index
// read at the start of a run, those BlockObjects finds with it.
enum class TableRebuild { kNow, kDeferred };
void DrawSheetOutlines(app::Workspace& workspace, const std::string& block, TableRebuild rebuild = TableRebuild::kNow,
                       const SheetLayerIndex* index = nullptr);

// A sheet as its outline on "PARSELKUME" gives it.
struct OutlineSheet {
  int index = 0;  // drawing index of the outline
  host::HostObject outline;
  // The map sheets under it as the sheet table's pafta holds them.
  std::string pafta;
};

// The sheets of the outlines (areas) on "PARSELKUME", in drawing order, with
// the names of the map-index objects ("PINDEX", "PINDEX_500", ...) whose
// box touches the outline's box, joined with ", " and cut to 250
// characters. What the sheet table holds after RebuildSheetTable, read
// without writing it: a command that only reads the project sees the
// sheets even when the table was emptied since (a re-read of the drawing).
// Turns the map-index layers and layer 0 on.
std::vector<OutlineSheet> SheetsOfOutlines(host::HostApp& app);

// Rewrites parselkume from the outlines on "PARSELKUME" (colour 3 after),
// in one transaction. Every outline whose key holds a "_" gets a row: its
// name, key, area, the area of its box, and in pafta the names of the
// map-index objects ("PINDEX", "PINDEX_500", ...) whose box touches its
// box, joined with ", " and cut to 250 characters. Without any map-index
// layer pafta stays empty. Outlines without such a key are logged (name +
// " Küme gis kodu hatalı..." + key) and get no row. Turns the map-index
// layers and layer 0 on.
void RebuildSheetTable(app::Workspace& workspace);

// Sets the layer properties of a layer of sheet outlines: LayerLineConstW
// 5, LayerLineFix 1, LayerColor 1.
void SetOutlineLayerProperties(host::HostLayer& layer);

// The index of "PARSELKUME"; creates the layer when missing, with colour
// 10 and the properties LayerLineConstW 5, LayerLineFix 1 and LayerColor
// 1; refreshes the drawing (Regen) when it exists.
int PrepareSheetLayer(host::HostApp& app);

// Number of outlines (type 7) on "PARSELKUME", all blocks.
int CountSheets(app::Workspace& workspace);

// Deletes the block's outlines on "PARSELKUME" and "PARSELYDK" (names up
// to the first "/" equal to the block) wherever they lie; logs "Eski
// bölmeler temizlendi.."; an error shows "Bölme Temizleme esnasında hata
// oluştu.." + its text. Without an index both layers are scanned whole;
// a run over many blocks reads a SheetLayerIndex once and passes it.
void ClearOldDivisions(app::Workspace& workspace, const std::string& block, const SheetLayerIndex* index = nullptr);

}  // namespace kroki::sheets
