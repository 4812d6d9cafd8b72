// The title block of a sketch: the template's placeholder texts filled
// with the project's settings and the sheet's data.
#pragma once

#include <optional>
#include <set>
#include <string>

#include "app/workspace.h"
#include "host/coord.h"

namespace kroki::sketch {

// Where the coordinate table of the sketch starts: the anchors of the
// template's "$NO", "$KX" and "$KY" texts (nothing when the template has
// no such text). Made anew for every sketch.
struct TitleBlockAnchors {
  std::optional<host::HostCoord> no;
  std::optional<host::HostCoord> kx;
  std::optional<host::HostCoord> ky;
};

struct TitleBlockOptions {
  // The factor the template stands at: 1 when the sheet is fitted into
  // the template; when the template was moved onto the sheet (keep
  // coordinates) its texts grew by that move's factor, and the pafta
  // lines grow with them.
  double template_scale = 1.0;
  // Log lines written so far in this run (not owned; may be null). A line
  // about a mended text is written once per run, so that a settings text
  // mended on every sketch is reported once.
  std::set<std::string>* logged = nullptr;
};

// The pafta is wrapped into lines of at most this many characters.
inline constexpr std::size_t kPaftaLineCharacters = 33;
// Pafta lines beyond this many are left out (the last kept line ends in
// "…").
inline constexpr std::size_t kMaxPaftaLines = 4;

// Fills the title block of the active drawing (the sketch just opened from
// its template). Every text whose whole text is one of
// TitleBlockPlaceholders() (exactly, case and blanks included) gets its
// value: the FIRMA columns of the current profile (IL, ILCE, MAHALLE,
// KADASTRO_TKN, MUHTAR, BKISI1-3, KADASTRO_KONTROL, HAZIRLAYAN_MUH,
// KONTROLMUH, KONTROLFEN, TERSIMAT_YAPAN), the dates TARIH, TARIH_IMZA,
// TARIH_KONTROL and SINIRTARIH as "dd.mm.yyyy", the block number and the
// sheet label (for example 3/7). "$PFT" becomes empty and the pafta is
// written below its anchor in lines of kPaftaLineCharacters, height 1.5,
// 3.0 apart (both × template_scale), with the placeholder's justification
// and layer. "$NO", "$KX" and "$KY" become empty; their anchors are
// returned.
//
// A value that is empty, too long, or holds control characters or bytes
// that are no UTF-8 is written as far as it can be shown (see ShowText)
// and logged through the workspace's UiPort. Any other error ends the
// filling without a message; what was written stays.
TitleBlockAnchors FillTitleBlock(app::Workspace& workspace, const std::string& pafta, const std::string& block,
                                 const std::string& sheet_label, const TitleBlockOptions& options = {});

}  // namespace kroki::sketch
