// The hand tools of the sheet division: blocks taken whole as sheets,
// sheets merged, cut by another area or along a line between two of their
// vertices, a sheet made of picked parcels, parcels moved to another
// sheet, and the outlines exported as a drawing of their own. Each works
// on the outlines of "PARSELKUME" of the active drawing, with the user's
// picks served by the host's pick provider (the drawing view, or the
// command line's coordinates).
//
// Each tool works out everything it will change before it changes
// anything, so that a failure (an exception, which propagates) leaves the
// outlines as they were; a command that runs a tool keeps its database
// work in a transaction and its drawing unsaved until the tool returns.
// Each returns true when it changed the drawing or the database, false
// when the user cancelled or the tool refused (with its message).
#pragma once

#include <string>

#include "app/workspace.h"

namespace kroki::sheets {

namespace manual_text {
inline constexpr const char* kBlocksAsSheetsQuestion =
    "Varolan bölmeler SİLİNECEK ve Ada  Alanları bölme olarak alınacak. Onaylıyor musunuz?";
inline constexpr const char* kMergePrompt = "BİRLEŞECEK KÜMELERİ SEÇİNİZ...";
inline constexpr const char* kMerged = " Adet Bölme Birleştirildi. ";
inline constexpr const char* kCutPrompt = "Ayrılacak Bölmeyi Seçiniz";
inline constexpr const char* kFromParcelsPrompt = "KÜMEYİ OLUŞTURAN PARSELLERİ SEÇİNİZ...";
inline constexpr const char* kParcelsJoined = " Adet Parsel Birleştirildi. ";
inline constexpr const char* kMoveParcelPrompt = "Kümesi Değişecek Parseli Seçiniz";
inline constexpr const char* kMoveTargetPrompt = "Parselin Yeni Kümesini Seçiniz";
inline constexpr const char* kNoOldSheet = "Parseli içeren bir küme bulunamadı!!!";
inline constexpr const char* kErrorPrefix = "Hata:";
inline constexpr const char* kSplitFirstPoint = "Bölmeyi Kesen Doğrunun İlk Noktasını Seçin";
inline constexpr const char* kSplitSecondPoint = "2. Noktayı seçin";
inline constexpr const char* kSplitPieceCount = "YeniPolNum:";
inline constexpr const char* kSplitTooSmall = "Bölme alanı 1 m2 den küçük olamaz!!!";
inline constexpr const char* kExported = "___ KAYDEDİLDİ";
inline constexpr const char* kNoSheets = "Çizimde bölme sınırı yok (PARSELKUME); önce adaları bölün (Ada Böl).";
}  // namespace manual_text

// The layer of the cut line of "Bölme Ayır" (the line is never drawn).
inline constexpr const char* kCutLineLayer = "VLM_BOLMEHAT";

// "Adaları Al": after the user's Yes, every sheet outline goes and each
// block of the block layer becomes one sheet keyed block + "_1".
bool btnAdaKumeClick(app::Workspace& workspace);

// "Bölme Birleştır": the picked sheets (at least two, of one block) become
// one, named like the first and keyed like the last; the parcels of the
// others are given to the first (ParselGeo.krkno); the block is
// renumbered. Sheets that do not touch are refused: their union is no
// single outline.
bool btnUnionClick(app::Workspace& workspace);

// "Manuel Böl": repeated until a pick is cancelled, the common part of the
// two areas of each pick becomes a sheet named after the second area +
// "/" + n. A pick of fewer than two areas, or of two with nothing in
// common, ends the tool with "Hata:" and its cause.
bool btnManuelBolClick(app::Workspace& workspace);

// "Parsellerden Bölme Oluştur": the union of the picked parcels (of one
// block) becomes a sheet named after the first and keyed block + "_999";
// the block is renumbered. The sheets that held the parcels keep them.
bool cxButton11Click(app::Workspace& workspace);

// "Parsel Bölme Değiştir": the picked parcels join the last picked sheet
// and leave the sheet of their block that holds the last parcel's centre.
// An old sheet left with nothing is deleted; one that would fall into
// separate pieces is refused.
bool cxButton12Click(app::Workspace& workspace);

// "Bölme Ayır": the last picked sheet is cut along the line between two of
// its vertices (picked points within kVertexSnap of them): the vertices
// from one to the other become a new sheet numbered after the block's
// highest, the rest stays the sheet. A piece of 1 m² or less is refused.
inline constexpr double kVertexSnap = 0.5;
bool cxButton6Click(app::Workspace& workspace);

// "Kaydet" (sheet export): a copy of the drawing with the outlines on
// layer "0" named after their keys ("101-4") and without the division's
// layers, saved in the active drawing's folder as the current block +
// "_B" + the number of outlines + "_.NCZ" (the block's characters that
// could leave the folder replaced by "-"). The active drawing is not
// changed. Returns the file written; a drawing without sheet outlines is
// refused (SheetError), as the merge, move and split tools say with a box.
std::string btnKaydetClick(app::Workspace& workspace);

// The export's file name for a folder (with its trailing separator), a
// block and a number of outlines.
std::string ExportFileName(const std::string& folder, const std::string& block, int outlines);

}  // namespace kroki::sheets
