// Renumbering the sheets of a block by their smallest parcel number.
#pragma once

#include <string>

#include "app/workspace.h"
#include "sheets/block_area.h"

namespace kroki::sheets {

// Names every sheet of the block block + "/" + its smallest parcel number
// and keys the sheets block + "_" + k in the order of those numbers,
// carrying the old numbers through ParselGeo.Itr1 and the outlines' tags.
// Logs its start and "Yeniden Numaralandırma Tamamlandı. Bölme Adedi: " +
// the number of groups; an error shows "Sıralama esnasında hata oluştu.."
// + its text and ends the step.
//
// Phase 1: every outline keyed block + "_" + n gives Itr1 = n to the
// parcels whose number text (on the parcel-number role layer) has its
// anchor inside the outline, and keeps its key in its tag. Phase 2: the
// block's parcels grouped by Itr1, ordered by their smallest parcel
// number, number the groups 1, 2, ...; the outlines tagged with a group's
// old key take the new key and name, and lose the tag. A group whose Itr1
// is null takes a number but matches no outline. A block with a parcel
// number that is not a whole number, or an outline key without a whole
// sequence after "_", fails before anything changes; the parcel rows are
// written in one transaction.
//
// The block's outlines are those keyed block + "_" anywhere on
// "PARSELKUME": found by a scan of the layer, or, with an index read at
// the start of a run over many blocks, by BlockObjects with it.
void RenumberSheets(app::Workspace& workspace, const std::string& block, const SheetLayerIndex* index = nullptr);

}  // namespace kroki::sheets
