// Folios: an enlarged copy of a crowded part of a sketch, drawn beside it
// in the same drawing, framed by its circle, labelled "FOLYO-" + its
// number, with its boundary points named.
#pragma once

#include <string>

#include "app/workspace.h"
#include "host/coord.h"

namespace kroki::sketch {

namespace folio_text {
inline constexpr const char* kCentrePrompt = "Folyo Oluşturulacak Dairenin Merkezini Seçin";
inline constexpr const char* kRadiusPrompt = "2. Noktayı seçin";
inline constexpr const char* kPlacePrompt = "Folyo için Yer Seçin";
inline constexpr const char* kLabelPrefix = "FOLYO-";
inline constexpr const char* kNamingFailed = "Hata oluştu..";
}  // namespace folio_text

// The layer of the folio's circle, label and point names.
inline constexpr const char* kFolioLayer = "VLM_FOLYO";

// What a folio is made of: the circle around the detail, the place of its
// copy, the enlargement (a whole number of times), its number and the
// block its points are named for.
struct FolioPlan {
  host::HostCoord centre;
  double radius = 0.0;
  host::HostCoord place;
  int ratio = 3;
  std::string number = "1";
  std::string block;
};

// What a folio drew.
struct FolioResult {
  int copied = 0;  // objects of the circle copied enlarged
  int named = 0;   // point names written in the folio
};

// "Folyo Aç": the centre, a second point on the circle and the place are
// picked in turn (the window's "Büyültme Oranı", "Folyo No" and "Folyo Ada
// No" give the rest). The circle and label stay once the circle is given,
// also when the place pick is cancelled. False when a pick was cancelled
// before the copy.
bool FolyoAc(app::Workspace& workspace);

// The folio of plan in the active drawing: the circle and label on
// VLM_FOLYO, then the copy: everything inside the circle (lines cut at it,
// areas cut into their pieces inside it, other objects whole, point-name
// labels and hatch ticks of the source left out and removed from it),
// scaled by the ratio about the centre and moved onto the place, building
// pieces hatched when BinaTara is on, point-number texts at their layer's
// height; then the copied points named with the block on VLM_FOLYO.
// Throws SketchError for a ratio below 1 or a radius that is not positive
// (before anything is drawn).
FolioResult DrawFolio(app::Workspace& workspace, const FolioPlan& plan);

}  // namespace kroki::sketch
