// Workspace: the state of one working session of the tool window (the
// host, the open project database, the current profile, the role
// variables, the window's edits and switches, the block checklist), which
// every operation reads, whatever the front end.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/settings.h"
#include "app/ui_port.h"
#include "db/database.h"
#include "db/profile.h"
#include "db/roles.h"

namespace kroki::host {
class HostApp;
}

namespace kroki::app {

// The edits and switches of the window that are not profile columns. They
// keep their values only while the session lives and start from the values
// below; names are the window's component names where it has one.
struct WindowState {
  // "Kroki İşlemleri": the sheet range of "Kroki Oluştur".
  int MinKrk = 0;    // "İlk Bölme"
  int MaxKrk = 500;  // "Son Bölme"
  // "Folya İşlemleri".
  int FolyoOlcek = 3;      // "Büyültme Oranı", a whole number
  std::string FolyoAdano;  // "Folyo Ada No"
  int FolyoNo = 1;         // "Folyo No"
  // "Ada Listesi": the block range of "Seç" (free text).
  std::string cxIlkAda;  // "İlk Ada"
  std::string cxSonAda;  // "Son Ada"
  // "Kroki Ayarları"/"Ayarlar2".
  bool cbKrokiDuzenle = true;  // "Kroki Düzenle"
  bool sketch_pdf = false;     // "PDF de oluştur": each sketch also as an A3 PDF beside it
  bool sketch_book = false;    // "Kitap PDF": the run's sketches in one PDF, in sheet order
  bool cxClearBolme = false;   // "Bölmeleri Sırala"
  // Hidden switches.
  bool cxNcUnion = true;                // "NcUnion": the host's union in the division
  bool cxKomsuLayer = true;             // "Komşu Adları Ayrı Tabakada"
  bool block_create = false;            // "Blok Oluştur"
  bool owner_from_public_list = false;  // "Malik/Nitelik Askıdan Al"
  bool edge_check = false;              // "Kenarlaşma Kontrolü"
  // "Topoloji Kontrolleri".
  bool area_checks = true;    // "Alan Kontrolleri"
  bool point_checks = true;   // "Nokta Kontrolleri"
  bool overlap_check = true;  // "Çakışma Kontrolü"
  // "Raporlar".
  bool edit_report = false;  // "Raporu Düzenle"
  bool write_pdf = false;    // "PDF oluştur"
  bool write_rtf = false;    // "Word (RTF) oluştur"
  // The project database file (the hidden "Bağlan" path edit).
  std::string editDbName;
};

// One item of the block checklist: a block number and its tick.
struct BlockItem {
  std::string text;
  bool checked = false;
};

// The block checklist `adalistbox`: block numbers kept sorted by text,
// each with a checked flag. The operations take the selected blocks to be
// the checked items.
class BlockChecklist {
 public:
  // Replaces the items by these texts (sorted as text), all unchecked.
  void Fill(std::vector<std::string> texts);
  void Clear() { items_.clear(); }
  const std::vector<BlockItem>& Items() const { return items_; }
  int Count() const { return static_cast<int>(items_.size()); }
  // Ticks or unticks every item with this text; returns how many.
  int Check(const std::string& text, bool checked = true);
  // Ticks or unticks every item with one of the texts; returns how many.
  int Check(const std::vector<std::string>& texts, bool checked = true);
  void CheckAll(bool checked = true);
  void SetChecked(int index, bool checked);
  // Texts of the checked items, in list order.
  std::vector<std::string> Checked() const;

 private:
  std::vector<BlockItem> items_;
};

// The check-list grid that "Excele Gönder" exports: the one whose context
// menu was opened last.
enum class ExportTarget {
  kNone,
  kOverlappingObjects,  // cxGrid7, ParselCakisan
  kPointChecks,         // cxGrid6, NKontrolList
  kOverlappingParcels,  // cxGrid5, AKontrolList
  kAreaCheck,           // cxGrid4, the area check query
  kPointList,           // cxGridKoor, PARSEL_NOKTA
  kNeighbourNames,      // cxGrid9, tblListeKomsuAd
};

// Thrown by OpenOrThrow: "Tuvan Yüklenirken hata oluştu.." followed by the
// cause's message.
class WorkspaceOpenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How the session uses the project database.
enum class DatabaseAccess {
  // Compacted when no other process has it open, upgraded, written.
  kReadWrite,
  // Only read: no compaction, no upgrade, the current profile is not
  // recorded, and the operations that write fail. For front-end commands
  // that show what the database holds.
  kReadOnly,
};

// The session. It refers to the host and the UiPort (not owned; both must
// outlive it) and owns the project database connection while open.
class Workspace {
 public:
  // The error box text that precedes the cause when opening fails.
  static constexpr const char* kOpenErrorPrefix = "Tuvan Yüklenirken hata oluştu..";

  // database_path: the project database (editDbName); password: the
  // database password setting, kept for the session.
  Workspace(host::HostApp& host, UiPort& ui, std::string database_path, Secret password,
            DatabaseAccess access = DatabaseAccess::kReadWrite);
  // A copy of an open session for work on another thread: the same
  // profile (with its edits not yet saved), role variables, window state,
  // block list and current block, on another host (which holds a copy of
  // the drawing, so that layer indices mean the same) and with a database
  // connection of its own (e.g. an in-memory copy of the project
  // database). It is open from the start and never opens the project.
  Workspace(host::HostApp& host, UiPort& ui, const Workspace& from, std::unique_ptr<db::Database> database);
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  // The profile to use: nothing for the first one by ID (the default).
  // Takes effect at the next Open.
  void RequestProfile(std::optional<std::int64_t> id) { requested_profile_ = id; }

  // Opens the session as the window does when it shows: closes the
  // database if open, compacts, connects and upgrades it, checks its
  // tables, picks the profile (and records it as current), resolves the
  // layer roles against the active drawing (which may show the messages
  // about unmarked role layers) and fills the block checklist. On any
  // failure shows the error box "Tuvan Yüklenirken hata oluştu.." + the
  // error's message, leaves the session closed and returns false. When
  // another process has the database open it is not compacted, and an
  // information box says so. With DatabaseAccess::kReadOnly the database is
  // only connected and checked, never written.
  bool Open();
  // The same without the box: throws WorkspaceOpenError with that text.
  void OpenOrThrow();
  // Releases the role sets and the database and clears the drawing-read
  // flag, as closing the window does.
  void Close();
  bool IsOpen() const { return database_ != nullptr; }

  host::HostApp& Host() { return host_; }
  UiPort& Ui() { return *ui_; }
  // Sends what the operations say to ui from now on; returns the port used
  // before. (The sketch run gathers what a block says, to show it in the
  // order of the blocks.)
  UiPort& SwapUi(UiPort& ui) { return *std::exchange(ui_, &ui); }
  // The open database; throws std::logic_error when closed.
  db::Database& Database();
  // An in-memory copy of the open database as this session's connection
  // sees it (changes not yet committed included), without a password (it
  // never leaves the process): the database of a copy of the session.
  std::unique_ptr<db::Database> CopyDatabaseInMemory();
  // The current profile (read at Open). Edits go to this copy until
  // SaveProfile stores them.
  db::Profile& Profile();
  std::int64_t ProfileId() const { return profile_id_; }
  // "Kaydet": stores the edited profile row; does nothing when unchanged.
  void SaveProfile();
  // Reads the current profile again from the database (edits not saved
  // are dropped).
  void ReloadProfile();

  db::RoleVariables& Roles() { return roles_; }
  const db::RoleVariables& Roles() const { return roles_; }
  // Role resolution against the active drawing; messages go to the
  // UiPort's information boxes.
  void ResolveRoles();
  // Refills the block checklist from the block layer of the active drawing.
  void FillBlockList();
  // "Güncelle": role rows for the drawing's layers without one, rows of
  // missing layers removed, then the block list refilled. Saves nothing in
  // the drawing.
  db::LayerUpdateResult UpdateLayers();
  // "Sil": asks "Tüm tabaka ayarları silinecek. Onaylıyor musunuz?" and on
  // Yes deletes every role row of the current profile. True when deleted.
  bool DeleteAllRoles();

  BlockChecklist& adalistbox() { return blocks_; }
  const BlockChecklist& adalistbox() const { return blocks_; }
  WindowState& Window() { return window_; }
  const WindowState& Window() const { return window_; }

  // The current block number: the block the division processed last, or
  // the one a sheet tool worked on last (empty at first). The sheet
  // export names its file after it.
  const std::string& CurrentBlock() const { return current_block_; }
  void SetCurrentBlock(std::string block) { current_block_ = std::move(block); }

  // True once the drawing has been read into the database in this session.
  bool DrawingRead() const { return drawing_read_; }
  void SetDrawingRead(bool read) { drawing_read_ = read; }
  ExportTarget GetExportTarget() const { return export_target_; }
  void SetExportTarget(ExportTarget target) { export_target_ = target; }

  // Shows the object at a drawing index: zooms to its extent grown by a
  // tenth of its size on each side and highlights it (mode 4). Throws
  // HostError when the index holds no object.
  void ZoomToObject(int index);

  // The confirmation text of "Sil".
  static constexpr const char* kDeleteAllQuestion = "Tüm tabaka ayarları silinecek. Onaylıyor musunuz?";

 private:
  void RequireOpen() const;

  host::HostApp& host_;
  UiPort* ui_;
  Secret password_;
  DatabaseAccess access_;
  std::optional<std::int64_t> requested_profile_;
  std::unique_ptr<db::Database> database_;
  std::optional<db::Profile> profile_;
  std::int64_t profile_id_ = 0;
  db::RoleVariables roles_;
  BlockChecklist blocks_;
  WindowState window_;
  std::string current_block_;
  bool drawing_read_ = false;
  ExportTarget export_target_ = ExportTarget::kNone;
};

}  // namespace kroki::app
