// Layer roles: which host layers carry blocks, parcels, buildings, texts
// and points in a settings profile (rows of LAYERINFO), and their
// resolution into the role variables that every operation reads.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/database.h"
#include "host/enum_set.h"

namespace kroki::host {
class HostApp;
class HostLayers;
}  // namespace kroki::host

namespace kroki::db {

// Columns of LAYERINFO, spelled as the schema spells them.
namespace layerinfo {
inline constexpr const char* kId = "ID";
inline constexpr const char* kFirmaId = "FIRMAID";
inline constexpr const char* kLayerName = "LAYER_NAME";
inline constexpr const char* kYaziBoyu = "YaziBoyu";
inline constexpr const char* kFont = "FONT";
// Role flags (yes/no).
inline constexpr const char* kKrokiLayer = "KROKI_LAYER";
inline constexpr const char* kDisLayer = "DIS_LAYER";
inline constexpr const char* kAlanAl = "ALAN_AL";
inline constexpr const char* kNoktaNo = "NOKTANO";
inline constexpr const char* kBalastro = "BALASTRO";
inline constexpr const char* kParselAlan = "PARSEL_ALAN";
inline constexpr const char* kAdaAlan = "ADA_ALAN";
inline constexpr const char* kYapiHat = "YAPI_HAT";
inline constexpr const char* kAdaNo = "ADANO";
inline constexpr const char* kParselNo = "PARSELNO";
inline constexpr const char* kEParselNo = "EPARSELNO";
inline constexpr const char* kMalik = "MALIK";
inline constexpr const char* kNitelik = "NITELIK";
inline constexpr const char* kDetayYazi = "DETAYYAZI";
inline constexpr const char* kCepheYaz = "CepheYaz";
inline constexpr const char* kYapiTescilliAlan = "YAPI_TESCILLI_ALAN";
inline constexpr const char* kYapiTescilsizAlan = "YAPI_TESCILSIZ_ALAN";
inline constexpr const char* kYapiYikikAlan = "YAPI_YIKIK_ALAN";
inline constexpr const char* kKomsuAlan = "KOMSU_ALAN";
inline constexpr const char* kParselListe = "PARSELLISTE";
inline constexpr const char* kRoleveKoor = "RoleveKoor";
inline constexpr const char* kKadastroLayer = "KadastroLayer";
inline constexpr const char* kIrtLyr = "IrtLyr";

// Every role flag, in table order.
// clang-format off
inline constexpr std::array<const char*, 23> kRoleFlags = {
    kKrokiLayer, kDisLayer, kAlanAl, kNoktaNo, kBalastro, kParselAlan, kAdaAlan, kYapiHat,
    kAdaNo, kParselNo, kEParselNo, kMalik, kNitelik, kDetayYazi, kCepheYaz, kYapiTescilliAlan,
    kYapiTescilsizAlan, kYapiYikikAlan, kKomsuAlan, kParselListe, kRoleveKoor, kKadastroLayer, kIrtLyr};
// clang-format on
}  // namespace layerinfo

// Layers that role resolution creates when a profile has no owner or
// land-use layer, with their colour and text height.
namespace role_layer {
inline constexpr const char* kParselMalik = "PARSELMALIK";
inline constexpr const char* kParselNitelik = "PARSELNITELIK";
inline constexpr int kFallbackColour = 25;
inline constexpr double kFallbackHeight = 1.5;
// Block-number height used when the ADANO row gives 0.
inline constexpr double kDefaultBlockNoHeight = 4.0;
}  // namespace role_layer

// The messages of role resolution about mandatory roles without a layer.
namespace role_message {
inline constexpr const char* kNoBlockLayer = "Ada Alan Tabakası İşaretlenmemiş..!!!";
inline constexpr const char* kNoParcelLayer = "Parsel Alan Tabakası İşaretlenmemiş..!!!";
inline constexpr const char* kNoBlockNoLayer = "Ada Numarası Tabakası İşaretlenmemiş..!!!";
inline constexpr const char* kNoParcelNoLayer = "Parsel Numarası Tabakası İşaretlenmemiş..!!!";
inline constexpr const char* kNoOldParcelNoLayer = "Eski Parsel Numarası Tabakası İşaretlenmemiş..!!!";
}  // namespace role_message

// The role variables: one set per session, replaced by every resolution.
// Layer names are empty until a resolution finds a row, and keep their
// earlier value when a later one finds none. Heights are text heights in
// metres. The sets hold the drawing's indices of the flagged layers that
// exist in it.
struct RoleVariables {
  std::string RoleBlockLayer;
  std::string RoleParcelLayer;
  std::string RoleRegBuildingLayer;
  std::string RoleUnregBuildingLayer;
  std::string RoleRuinBuildingLayer;
  std::string RoleOwnerLayer;
  std::string RoleQualityLayer;
  std::string RoleBlockNoLayer;
  std::string RoleParcelNoLayer;
  std::string RoleOldParcelNoLayer;
  std::string RoleDetailTextLayer;

  double RoleOwnerHeight = 0.0;
  double RoleQualityHeight = 0.0;
  double RoleBlockNoHeight = 0.0;
  double RoleParcelNoHeight = 0.0;
  double RoleOldParcelNoHeight = 0.0;
  double RoleDetailTextHeight = 0.0;

  host::HostEnumSet SketchLayerSet;      // KROKI_LAYER
  host::HostEnumSet OutsideLayerSet;     // DIS_LAYER
  host::HostEnumSet PointNoLayerSet;     // NOKTANO
  host::HostEnumSet BalastroLayerSet;    // BALASTRO
  host::HostEnumSet DetailTextLayerSet;  // DETAYYAZI
  host::HostEnumSet FrontageLayerSet;    // CepheYaz
  host::HostEnumSet NeighbourLayerSet;   // KOMSU_ALAN
  host::HostEnumSet EasementLayerSet;    // IrtLyr
};

// Shows one message box (OK) to the user; resolution goes on after it.
using RoleMessageSink = std::function<void(const std::string& message)>;

// Role resolution for a profile against the active drawing of app: fills
// roles from the profile's LAYERINFO rows (the row with the lowest ID wins
// when several carry a flag), reports every mandatory role without a row
// through inform, creates "PARSELMALIK" and "PARSELNITELIK" (colour 25,
// height 1.5) when no row carries MALIK or NITELIK, and rebuilds the eight
// layer sets from the rows whose layer exists in the drawing. Throws
// DbError or HostError (no active drawing).
void ResolveRoles(Database& database, std::int64_t profile_id, host::HostApp& app, RoleVariables& roles,
                  const RoleMessageSink& inform);

// The block list: the names of the areas and polylines (type 7) on
// RoleBlockLayer, sorted as text ("10" before "9"). Empty when that layer
// is not in the drawing.
std::vector<std::string> BlockNames(host::HostApp& app, const RoleVariables& roles);

// Order of the block list: text order, letters compared without regard to
// case (ASCII), then byte by byte.
bool BlockNameLess(const std::string& a, const std::string& b);

// One LAYERINFO row.
struct RoleRow {
  std::int64_t id = 0;
  std::string layer_name;
  double yazi_boyu = 0.0;
  std::vector<std::string> flags;  // the flags that are set, in table order
};

// The profile's role rows by ID.
std::vector<RoleRow> LoadRoleRows(Database& database, std::int64_t profile_id);

// What a layer update did.
struct LayerUpdateResult {
  std::vector<std::string> added;    // layers that got a new row
  std::vector<std::string> removed;  // rows of layers missing from the drawing
};

// Layer update ("Güncelle"): adds a row with every flag false for each
// layer of the drawing that the profile has no row for (in index order),
// then removes every row of the profile whose layer the drawing lacks. One
// transaction; the drawing is not changed.
LayerUpdateResult UpdateRoleRows(Database& database, std::int64_t profile_id, host::HostLayers& layers);

// Deletes every role row of the profile ("Sil" once confirmed); returns
// how many.
int DeleteRoleRows(Database& database, std::int64_t profile_id);

// The schema's spelling of a role flag (compared without regard to case);
// nothing for any other name.
std::optional<std::string> FindRoleFlag(std::string_view name);

// The text height (metres) that a user's YaziBoyu value gives: a finite
// number above 0, read without the locale. Throws DbError naming YaziBoyu
// and the value otherwise ("YaziBoyu takes a number, not \"abc\"",
// "... a finite number ...", "... a height above 0 ...").
double ParseYaziBoyu(std::string_view text);

// Edits the rows of one layer in the profile: sets the given flags (names
// checked with FindRoleFlag, else DbError listing the flags) and, when
// given, YaziBoyu, which must be finite and not below 0 (0, the column's
// default, is a row without a height of its own), else DbError. Creates
// the row (all other flags false) when the profile has none for the
// layer. One transaction.
void EditRoleRow(Database& database, std::int64_t profile_id, const std::string& layer_name,
                 const std::vector<std::pair<std::string, bool>>& flags, std::optional<double> yazi_boyu);

}  // namespace kroki::db
