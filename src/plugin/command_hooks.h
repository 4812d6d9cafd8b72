// CommandHooks: the window's commands whose operations live in libraries
// that the tool library does not build itself (checks, reports, list
// export, neighbour names, the sketch merge, folios, the manual sheet
// tools). Each hook is called by its button's handler with the open
// session; an empty hook makes the handler log that the command is not
// available in this build.
#pragma once

#include <functional>

#include "app/workspace.h"

namespace kroki::plugin {

// The three report buttons of "Raporlar".
enum class ReportKind {
  kCoordinates,  // "Koordine Özet"
  kAreas,        // "Alan Özet"
  kFrontages,    // "Cepheli Alan"
};

struct CommandHooks {
  using Command = std::function<void(app::Workspace&)>;

  Command kontrol;  // "Kontrol": the topology and point checks
  // The reports; the switches "Raporu Düzenle", "PDF oluştur" and "Word
  // (RTF) oluştur" are in the session's WindowState.
  std::function<void(app::Workspace&, ReportKind)> report;
  // "Excele Gönder": exports the list the context menu was opened on.
  std::function<void(app::Workspace&, app::ExportTarget)> export_list;
  Command import_neighbour_names;  // "Komşu Adı Excelden Al"
  Command clear_neighbour_names;   // "Komşu Adlarını Temizle"
  Command merge_sketches;          // "Tek Dosya Oluştur"
  Command folio;                   // "Folyo Aç"
  // The manual sheet tools of "Kroki İşlemleri".
  Command blocks_as_sheets;    // "Adaları Al"
  Command merge_sheets;        // "Bölme Birleştır"
  Command manual_division;     // "Manuel Böl"
  Command sheet_from_parcels;  // "Parsellerden Bölme Oluştur"
  Command move_parcels;        // "Parsel Bölme Değiştir"
  Command split_sheet;         // "Bölme Ayır"
  Command export_sheets;       // "Kaydet": the outlines as a drawing of their own
};

// The hooks every new tool window starts with: the operations this build
// links in. This is the one place where they are wired.
CommandHooks DefaultCommandHooks();

}  // namespace kroki::plugin
