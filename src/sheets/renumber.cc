#include "sheets/renumber.h"

#include <exception>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/names.h"
#include "host/host_app.h"
#include "sheets/block_area.h"
#include "sheets/sheet_error.h"
#include "sheets/sheet_layers.h"
#include "sheets/sheet_names.h"

namespace kroki::sheets {

using host::HostApp;
using host::HostEnumSet;
using host::HostObject;

namespace {

constexpr const char* kStartLog = "Yeniden Numaralandırma Başladı: ";
constexpr const char* kEndLog = "Yeniden Numaralandırma Tamamlandı. Bölme Adedi: ";
constexpr const char* kErrorBox = "Sıralama esnasında hata oluştu..";
// A key's sequence is read from at most this many characters after "_".
constexpr std::size_t kSequenceCharacters = 5;

const HostEnumSet kRenumberAreas{host::kTypePolyline};
const HostEnumSet kTexts{host::kTypeText};

// The sequence number of a sheet key: the characters after the first "_"
// (at most five) as a whole number. Throws SheetError naming the key.
long long KeySequence(const std::string& key) {
  const std::string digits = key.substr(key.find('_') + 1, kSequenceCharacters);
  const std::optional<long long> sequence = WholeNumber(digits);
  if (!sequence) throw SheetError("Bölme anahtarının sıra numarası sayı değil: \"" + key + "\"");
  return *sequence;
}

// Phase 2 orders the groups by their smallest parcel number as an integer;
// SQLite's CAST takes any text (a leading number or 0) where the number
// must be whole, so parcel numbers that are not digits are refused first.
void RequireIntegerParcelNumbers(db::Database& database, const std::string& block) {
  db::Statement faulty = database.Prepare(std::string("SELECT ADI, PARSEL FROM ") + db::table::kParselGeo +
                                          " WHERE ADA = ?1 AND (PARSEL IS NULL OR PARSEL = ''"
                                          " OR PARSEL GLOB '*[^0-9]*') LIMIT 1");
  faulty.BindAll(block);
  if (faulty.Step()) {
    throw SheetError("Parsel numarası tam sayı değil: \"" + faulty.Text(1) + "\" (" + faulty.Text(0) + ")");
  }
}

// Phase 1: every parcel whose number is written inside one of the block's
// outlines takes that outline's sequence into Itr1; every such outline
// keeps its key in its tag.
std::vector<int> CarryOldNumbers(app::Workspace& workspace, const std::string& block, const SheetLayerIndex* index) {
  HostApp& app = workspace.Host();
  db::Statement set_itr1 =
      workspace.Database().Prepare(std::string("UPDATE ") + db::table::kParselGeo + " SET Itr1 = ?1 WHERE ADI = ?2");
  const HostEnumSet number_layer{app.Layers().IndexOf(workspace.Roles().RoleParcelNoLayer)};

  // The block's outlines first, so that a bad key fails before any change.
  struct BlockSheet {
    int index;
    HostObject outline;
    long long sequence;
  };
  std::vector<BlockSheet> block_sheets;
  for (const int i :
       BlockObjects(workspace, block, HostEnumSet{app.Layers().IndexOf(kSheetLayer)}, BlockPart::kKey, index)) {
    HostObject outline = app.ReadObject(i);
    const long long sequence = KeySequence(outline.GisKey());
    block_sheets.push_back({i, std::move(outline), sequence});
  }
  for (BlockSheet& sheet : block_sheets) {
    HostObject text;
    host::HostScan texts = app.BeginScan(sheet.outline.Extent(), number_layer, kTexts);
    while (texts.NextObject(text)) {
      if (!sheet.outline.ContainsPoint(app.TextAnchor(text))) continue;
      set_itr1.BindAll(sheet.sequence, block + "/" + text.TextValue());
      set_itr1.Run();
    }
    sheet.outline.SetTag(sheet.outline.GisKey());
    app.ReplaceObject(sheet.index, sheet.outline);
  }
  std::vector<int> marked;
  for (const BlockSheet& sheet : block_sheets) marked.push_back(sheet.index);
  return marked;
}

// One group of phase 2: the parcels that carried the same old sequence.
struct Group {
  long long smallest_parcel = 0;
  std::optional<long long> old_sequence;  // Itr1; null for parcels in no outline
};

// Phase 2: the groups ordered by their smallest parcel number take the
// keys block_1, block_2, ... and the names block/smallest; marked are the
// outlines phase 1 tagged. Returns the number of groups.
int NumberGroups(app::Workspace& workspace, const std::string& block, const std::vector<int>& tagged) {
  HostApp& app = workspace.Host();
  std::vector<Group> groups;
  db::Statement query =
      workspace.Database().Prepare(std::string("SELECT MIN(CAST(PARSEL AS INTEGER)) AS MPARSEL, Itr1 FROM ") +
                                   db::table::kParselGeo + " WHERE ADA = ?1 GROUP BY ADA, Itr1 ORDER BY MPARSEL, Itr1");
  query.BindAll(block);
  while (query.Step()) {
    Group group{query.Int("MPARSEL"), std::nullopt};
    if (!query.IsNull("Itr1")) group.old_sequence = query.Int("Itr1");
    groups.push_back(group);
  }

  // The outlines that phase 1 marked, by their saved key.
  std::unordered_map<std::string, std::vector<int>> marked;
  const std::string prefix = block + "_";
  HostObject outline;
  for (const int i : tagged) {
    const std::string tag = app.ReadObject(i).Tag();
    if (tag.starts_with(prefix)) marked[tag].push_back(i);
  }

  long long sequence = 0;
  for (const Group& group : groups) {
    ++sequence;  // a group without an old sequence matches no outline but takes a number
    if (!group.old_sequence) continue;
    const auto found = marked.find(SheetKey(block, *group.old_sequence));
    if (found == marked.end()) continue;
    for (const int index : found->second) {
      outline = app.ReadObject(index);
      outline.SetGisKey(SheetKey(block, sequence));
      outline.SetName(block + "/" + std::to_string(group.smallest_parcel));
      outline.SetTag("");
      app.ReplaceObject(index, outline);
    }
  }
  return static_cast<int>(groups.size());
}

}  // namespace

void RenumberSheets(app::Workspace& workspace, const std::string& block, const SheetLayerIndex* index) {
  app::UiPort& ui = workspace.Ui();
  try {
    ui.Log(kStartLog + NowText());
    db::Database& database = workspace.Database();
    db::Transaction transaction(database);
    RequireIntegerParcelNumbers(database, block);
    const std::vector<int> tagged = CarryOldNumbers(workspace, block, index);
    const int groups = NumberGroups(workspace, block, tagged);
    transaction.Commit();
    ui.Log(kEndLog + std::to_string(groups));
  } catch (const std::exception& error) {
    ui.Error(std::string(kErrorBox) + error.what());
  }
}

}  // namespace kroki::sheets
