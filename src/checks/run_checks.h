// "Kontrol": the topology and point checks of the active drawing and the
// four result lists of "Kontrol Listesi".
#pragma once

#include "app/workspace.h"

namespace kroki::checks {

struct ChecksOptions {
  // "Nokta Kontrolleri": run the points check (CheckParcelPoints); when
  // off, NKontrolList, PARSEL_NOKTA and TblIrt keep what they hold.
  bool points = true;

  // The switches as the window holds them.
  static ChecksOptions FromWindow(const app::WindowState& window) { return {window.point_checks}; }
};

// What the four lists hold after a run.
struct ChecksResult {
  int area_blocks = 0;        // "Alan Kontrolü": blocks of the area check query
  int overlapping_rows = 0;   // "Çakışan Parseller": AKontrolList
  int point_error_rows = 0;   // "Nokta Kontrolleri": NKontrolList
  int listed_layer_rows = 0;  // "Çakışan Objeler": ParselCakisan
  int parcel_points = 0;      // PARSEL_NOKTA, which the coordinate reports print
};

// Logs "BAŞLANGIÇ:" with the date and time, empties AKontrolList, shows the
// busy cursor, resolves the layer roles, redraws and regenerates the view,
// starts CheckOverlaps (OverlapCheck: its geometry on a second thread),
// logs "Nokta Kontrolleri Yapılıyor..." with the date and time and, with
// options.points, empties NKontrolList and runs CheckParcelPoints, then
// waits for the overlaps and writes their rows and failed pairs. A failure in these steps is logged as "Hata:" + the
// name of the parcel the overlap scan read last + the error's message, and
// the run goes on with CheckListedLayers, whose failures propagate. The
// cursor and the progress indicator are restored on every path. Every
// drawing position written to the lists is the one ReadObject and
// ZoomToObject take.
ChecksResult RunChecks(app::Workspace& workspace, const ChecksOptions& options = {});

// What the four lists (and PARSEL_NOKTA) hold now.
ChecksResult CountCheckLists(db::Database& database);

}  // namespace kroki::checks
