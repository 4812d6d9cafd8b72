// Sheet outlines on "PARSELKUME" and the sheet table parselkume.
#pragma once

#include <string>

#include "app/workspace.h"

namespace kroki::sheets {

// Draws one outline per sheet of the block on "PARSELKUME" from the
// working outlines on "PARSELYDK": the union of the head's and its
// members' outlines, named after the head, keyed block + "_" + n with n
// the head's rank by integer parcel number; then RebuildSheetTable (also
// after an error, which then propagates).
void DrawSheetOutlines(app::Workspace& workspace, const std::string& block);

// Rewrites parselkume from the outlines on "PARSELKUME" (colour 3 after);
// outlines without a key with "_" are logged (" Küme gis kodu hatalı...").
void RebuildSheetTable(app::Workspace& workspace);

// Number of outlines (type 7) on "PARSELKUME", all blocks.
int CountSheets(app::Workspace& workspace);

// Deletes the block's outlines on "PARSELKUME" and "PARSELYDK" (names up
// to the first "/" equal to the block); logs "Eski bölmeler temizlendi..";
// an error shows "Bölme Temizleme esnasında hata oluştu.." + its text.
void ClearOldDivisions(app::Workspace& workspace, const std::string& block);

}  // namespace kroki::sheets
