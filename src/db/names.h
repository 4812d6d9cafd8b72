// Names of the project database's tables and views, in one place.
#pragma once

namespace kroki::db::table {

// Settings
inline constexpr const char* kFirma = "FIRMA";
inline constexpr const char* kLayerInfo = "LAYERINFO";
// Drawing data
inline constexpr const char* kAda = "ada";
inline constexpr const char* kParselGeo = "ParselGeo";
inline constexpr const char* kYapi = "yapi";
inline constexpr const char* kBinaTecavuz = "binatecavuz";
inline constexpr const char* kListeKomsuAd = "tblListeKomsuAd";
// Sheet division
inline constexpr const char* kParselBBdetay = "parselBBdetay";
inline constexpr const char* kParselKume = "parselkume";
// Sketch content and points
inline constexpr const char* kKoor = "koor";
inline constexpr const char* kParselNokta = "PARSEL_NOKTA";
inline constexpr const char* kTblIrt = "TblIrt";
// Checks
inline constexpr const char* kAKontrolList = "AKontrolList";
inline constexpr const char* kNKontrolList = "NKontrolList";
inline constexpr const char* kParselCakisan = "ParselCakisan";
// Owner list and sheet extension
inline constexpr const char* kAski = "ASKI";
inline constexpr const char* kKumeNokta = "KUMENOKTA";
inline constexpr const char* kKomsuNokta = "KOMSUNOKTA";
inline constexpr const char* kKumeNoktaKomsu = "KUMENOKTAKOMSU";
inline constexpr const char* kKomsuNoktaKomsu = "KOMSUNOKTAKOMSU";
// Our own record of the schema version and the current profile.
inline constexpr const char* kKrokiMeta = "kroki_meta";
// Views
inline constexpr const char* kSmalik = "smalik";
inline constexpr const char* kQrParam1 = "qrparam1";
inline constexpr const char* kQrMinMaxCoor = "QrminMaxCoor";

}  // namespace kroki::db::table

// Columns that the sketch labels read, spelled as the schema spells them.
namespace kroki::db::parselgeo {
inline constexpr const char* kAda = "ADA";
inline constexpr const char* kParsel = "PARSEL";
inline constexpr const char* kMalik = "MALIK";
inline constexpr const char* kNitelik = "NITELIK";
inline constexpr const char* kEParselNo = "EPARSELNO";
}  // namespace kroki::db::parselgeo

namespace kroki::db::listekomsuad {
inline constexpr const char* kKomsuAdi = "KOMSU_ADI";
inline constexpr const char* kKomsuRaporAdi = "KOMSU_RAPOR_ADI";
}  // namespace kroki::db::listekomsuad
