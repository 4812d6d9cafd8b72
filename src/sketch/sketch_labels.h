// The label passes of sketch editing: the list of the sheet's parcels,
// the owner, land-use and old-number labels of the sheet's parcels, the
// names of buildings and neighbours, and the neighbours' report names.
//
// All of them work on the active drawing (the sketch of one sheet) with
// the block of the sheet and the sketch's rotation (radians; 0 when the
// sketch is not turned), and read the layer roles as resolved against the
// sketch. Every text they write is turned by the rotation and middle-
// centred unless said otherwise.
#pragma once

#include <string>
#include <vector>

#include "app/workspace.h"
#include "host/coord.h"

namespace kroki::sketch {

// The sheet's parcels for the sketch notes: one entry per parcel-number
// text of the sheet, the block, "/" and the parcel number enclosed in
// double quotes ("105/23" with its quotes).
using SheetParcelList = std::vector<std::string>;

// The parcel number a parcel-number text or a parcel's name carries: the
// second item of the text split at "/" (host::Split) when it holds a "/",
// the whole text otherwise. "105/23" and "23" give 23.
std::string ParcelNumberOf(const std::string& text);

// The point `distance` below `anchor` in a sketch turned by `rotation`:
// anchor − distance × (cos(−rotation), sin(−rotation)) in (X, Y), so that
// a stack of labels follows the turned sketch (rotation 0: X − distance).
host::HostCoord BelowAnchor(const host::HostCoord& anchor, double distance, double rotation);

// Empties `list` and fills it from the texts of the parcel-number layer
// whose class (GisKey) is "in", in drawing order. No guard of its own.
void CollectSheetParcels(app::Workspace& workspace, const std::string& block, SheetParcelList& list);

// With the setting Malik_Nitelik: every parcel-number text of the sheet
// (class "in") whose parcel ParselGeo holds is written anew as its bare
// parcel number at its place, with the parcel's old number, land use and
// owner stacked below it (3.5 and on, see the tests for the offsets; with
// MalikBol an owner "A:B" takes two lines), each on its role layer with
// the layer's height and the number text's justification; the original
// text is deleted. Texts of parcels without a ParselGeo row stay as they
// are. Empty owners and land uses are not written; values that a text
// cannot show are mended; both are logged. No guard of its own.
void LabelParcelInformation(app::Workspace& workspace, const std::string& block, double rotation);

// With the setting BinaAdEkle: the third item of the name
// (block/parcel/building) of every registered and unregistered building
// area, 2 north of its centroid (2 east in a turned sketch), on
// "YTESCILLI_AD" or "YTESCILSIZ_AD" (created with colour 10), at the text
// height of the building's layer. A name with fewer than three items is
// logged and gets no label. Any other error shows the error box "Bina
// Adları Eklenirken hata oluştu.." + its message and ends the pass.
void AddBuildingNames(app::Workspace& workspace, double rotation);

// With the setting KomsuAd: the name of every area on a neighbour layer
// (role KOMSU_ALAN), placed like a building name, on "VLMKOMSUYOL"
// (created with colour 10), at the text height of the area's layer. An
// error shows the error box "Komşu Adları Eklenirken hata oluştu.." + its
// message and ends the pass.
void AddNeighbourNames(app::Workspace& workspace, double rotation);

// Every text of the sketch whose whole string is a neighbour name of
// tblListeKomsuAd with a report name gets that report name instead. An
// error shows the error box "Komşu Adları değiştirilirken hata oluştu.." +
// its message and ends the pass.
void ReplaceNeighbourNames(app::Workspace& workspace);

// The text height of a layer: YaziBoyu of its LAYERINFO row (the current
// profile's row first); when that is 0 or missing, the detail-text height,
// and when that is 0 too, db::role_layer::kFallbackHeight, so that a label
// never has a height nobody can see.
double LabelHeightOfLayer(app::Workspace& workspace, const std::string& layer_name);

}  // namespace kroki::sketch
