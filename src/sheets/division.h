// "Ada Böl": the automatic division of the ticked blocks into sheets.
#pragma once

#include <string>

#include "app/workspace.h"
#include "host/polyline.h"
#include "host/world_type.h"

namespace kroki::sheets {

// Texts of the division, as the log and the boxes show them.
namespace division_text {
inline constexpr const char* kStart = " start..";
inline constexpr const char* kBlockStarted = " Nolu Ada İşleme Başlandı..";
inline constexpr const char* kPairsBuilt = " start.1";
inline constexpr const char* kMerged = " start.2";
inline constexpr const char* kOutlinesDrawn = " start.3";
inline constexpr const char* kBlockDone = "Ada Bölümleme Tamamlandı.";
inline constexpr const char* kSheetCount = " ADET BÖLME";
inline constexpr const char* kFinished = "BÖLÜMLEME BİTTİ..";
inline constexpr const char* kError = "İterasyon işleminde hata oluştu..";
// Our own line for a candidate that could not be merged although the pair
// table offered it (see MergeBestPartner); it is passed over from then on.
inline constexpr const char* kNotMerged = " birleştirilemedi, bölme aramasından çıkarıldı..";
// Ours too: the run stopped at the user's word ("3/12" before it).
inline constexpr const char* kStopped = " ada bölündü; DURDURULDU, bölünmeyen ilk ada: ";
}  // namespace division_text

// Divides every ticked block of the block list into sheets: parcels copied
// to "PARSELYDK", neighbours merged pair by pair (the smallest mergeable
// outline with its best-ranked neighbour) while the sheet load stays below
// MaxObje, then the outlines drawn on "PARSELKUME", listed and renumbered.
// Reads the drawing first when it has not been read in this session (the
// ticks of the block list are kept across that read). An error stops the
// remaining blocks and shows "İterasyon işleminde hata oluştu.." + its
// text; the final log line and the redraw happen on every path. Never
// throws for errors of the division itself. Each block's database work is
// one transaction.
void btnAdabolClick(app::Workspace& workspace);

// The steps, for tests and the manual tools. Each works on the working
// layer as the drawing holds it now.

// Copies the block's parcels (names beginning with the block number,
// within the block outline's box) to "PARSELYDK" as clean closed outlines;
// a parcel with holes gives its outer rings only. Then absorbs enclosed
// parcels (AbsorbEnclosedParcels for every copy). Creates the working
// layer (colour 3) when missing and makes it current. A block without an
// outline on the block layer copies nothing. Returns the number of copies.
int CopyParcelsToWorkLayer(app::Workspace& workspace, const std::string& block);

// Every working outline inside `outline` whose name differs from `name`
// and whose block part (up to the first "/") is name's joins name's sheet:
// its krkno becomes name and it is deleted from the working layer.
void AbsorbEnclosedParcels(app::Workspace& workspace, const host::HostPolyline& outline, const std::string& name);

// Rebuilds parselBBdetay for the block's working outlines (initial fill:
// Koor_digit factors). Returns the number of rows.
int BuildPairTable(app::Workspace& workspace, const std::string& block);

// Merges the candidate with its best-ranked partner (qrparam1), moves the
// partner's parcels into the candidate's sheet and refreshes the pair rows
// around both. Errors show "İterasyon işleminde hata oluştu.." + their
// text and return. True when a merge happened.
bool MergeBestPartner(app::Workspace& workspace, const std::string& block, const std::string& candidate);

// Replaces the working outlines named a and b (b found within a's box) by
// their union (the host's or the toolkit's, by cxNcUnion), named a.
// Throws host::HostError when either outline is missing or the union is
// empty.
void MergeSheetOutlines(app::Workspace& workspace, const std::string& a, const std::string& b);

// Rewrites the pair rows of a and b: the rows of both are deleted, then
// both directions are written for every neighbour of the outline named a
// within window (toolkit union, no Koor_digit factor).
void RefreshPairRows(app::Workspace& workspace, const std::string& block, const std::string& a, const std::string& b,
                     const host::HostWorldType& window);

}  // namespace kroki::sheets
