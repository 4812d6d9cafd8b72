// Renumbering the sheets of a block by their smallest parcel number.
#pragma once

#include <string>

#include "app/workspace.h"

namespace kroki::sheets {

// Names every sheet of the block block + "/" + its smallest parcel number
// and keys the sheets block + "_" + k in the order of those numbers,
// carrying the old numbers through ParselGeo.Itr1 and the outlines' tags.
// Logs its start and "Yeniden Numaralandırma Tamamlandı. Bölme Adedi: " +
// the number of groups; an error shows "Sıralama esnasında hata oluştu.."
// + its text and ends the step.
void RenumberSheets(app::Workspace& workspace, const std::string& block);

}  // namespace kroki::sheets
