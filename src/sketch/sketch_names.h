// Marks (HostObject::Tag), classes (HostObject::GisKey) and settings
// columns that the sketch operations write and read, in one place.
#pragma once

namespace kroki::sketch {

// Tags.
namespace tag {
inline constexpr const char* kHatchTick = "trm";
inline constexpr const char* kClipPiece = "xxx";
inline constexpr const char* kBlockNumber = "Adano";
inline constexpr const char* kNeighbourRoad = "KOMSUYOL";
inline constexpr const char* kNeighbourSheet = "KROKI";
inline constexpr const char* kAdjoiningBlockPoint = "BITISIKADA";
inline constexpr const char* kPointName = "nadi";
inline constexpr const char* kTraversePoint = "poligon";
// Objects of the sketch template, which the clean-up leaves alone.
inline constexpr const char* kTemplate = "SABLON";
// Containing-area tags of a text when the area is not of the expected
// layer: parcel, block and building texts.
inline constexpr const char* kNotInParcel = "-1";
inline constexpr const char* kNotInBlock = "-2";
inline constexpr const char* kNotInBuilding = "-3";
}  // namespace tag

// Classes, written into HostObject::GisKey of the objects of a sketch.
namespace cls {
inline constexpr const char* kIn = "in";
inline constexpr const char* kOut = "out";
inline constexpr const char* kInside = "icinde";
inline constexpr const char* kNeighbourParcel = "komsuparsel";
inline constexpr const char* kNeighbourBlock = "KOMSUADA";
inline constexpr const char* kNeighbourArea = "KOMSUYAZI";
inline constexpr const char* kBuildingInside = "icBina";
inline constexpr const char* kNeighbour = "komsu";
}  // namespace cls

// Columns of FIRMA read by the sketch operations.
namespace setting {
// Frontage dimensions and point names.
inline constexpr const char* kCephe = "Cephe";
inline constexpr const char* kMinCepheYboy = "MinCepheYboy";
inline constexpr const char* kMaxCepheYboy = "MaxCepheYboy";
// Sketch notes.
inline constexpr const char* kNotlar = "Notlar";
inline constexpr const char* kTecavuzAyri = "TECAVUZAYRI";
inline constexpr const char* kTecavuzNot = "Tecavuznot";
inline constexpr const char* kTescilsizNot = "Tescilsiznot";
inline constexpr const char* kYikikNot = "Yikiknot";
inline constexpr const char* kNotLen = "NotLen";
inline constexpr const char* kTaraAra = "TaraAra";
inline constexpr const char* kTaraBoy = "TaraBoy";
inline constexpr const char* kTaramaLt = "Tarama_Lt";
inline constexpr const char* kBinaTara = "BinaTara";
inline constexpr const char* kBinaHat = "BinaHat";
inline constexpr const char* kParselHat = "ParselHat";
inline constexpr const char* kNadiAyriTabaka = "NadiAyriTabaka";
inline constexpr const char* kLejantTum = "LEJANTTUM";
inline constexpr const char* kLejantSol = "LejantSol";
inline constexpr const char* kKrokiDondur = "KrokiDondur";
inline constexpr const char* kDikDondur = "DikDondur";
inline constexpr const char* kYaziDondur = "Yazi_Dondur";
inline constexpr const char* kKoorOlcekKoru = "KoorOlcekKoru";
inline constexpr const char* kAdaRoleve = "AdaRoleve";
inline constexpr const char* kKoordinatListe = "KoordinatListe";
// Sketch editing: the labels of the clean-up.
inline constexpr const char* kMalikNitelik = "Malik_Nitelik";
inline constexpr const char* kMalikBol = "MalikBol";
inline constexpr const char* kKomsuEskiParsel = "KOMSUESKIPARSEL";
inline constexpr const char* kBinaAdEkle = "BinaAdEkle";
inline constexpr const char* kKomsuAd = "KomsuAd";
}  // namespace setting

}  // namespace kroki::sketch
