// The fixed texts, layer names, marks and figures of the topology and
// point checks, in one place.
#pragma once

namespace kroki::checks {

// Log lines, progress captions and messages, as the surveyor reads them.
namespace text {
// RunChecks.
inline constexpr const char* kStart = "BAŞLANGIÇ:";
inline constexpr const char* kPointChecksStart = "Nokta Kontrolleri Yapılıyor...";
inline constexpr const char* kRunFailed = "Hata:";
// CheckOverlaps.
inline constexpr const char* kParcelsOverlap = "Parseller Çakışıyor";
inline constexpr const char* kPairSeparator = "___";
// CheckParcelPoints.
inline constexpr const char* kNoPointLayers = "Nokta Tabakaları işaretlenmemiş. Lütfen işaretleyiniz.!!!";
inline constexpr const char* kCornersCaption = " Noktaları kontrol ediliyor... ";
inline constexpr const char* kDoubledVertex = "Parsel Köşesinde çift kırık var.";
inline constexpr const char* kNoPointOnCorner = "Parsel Köşesinde Nokta Yok";
inline constexpr const char* kWarning = " DİKKAT: ";
inline constexpr const char* kParcelCorner = " PARSELİN ";
inline constexpr const char* kCornerWithoutPoint = " KÖŞESİNDE NOKTA BULUNAMADI..!!!";
inline constexpr const char* kVertexFailed = "Nokta kontrol hata oluştu..";
inline constexpr const char* kPointCheckFailed = "Nokta kontrol hata oluştu.. ";
inline constexpr const char* kCornersWritten = "Parsel noktaları yazıldı__";
inline constexpr const char* kOtherPointsCaption = "Diğer Noktaları kontrol ediliyor... ";
inline constexpr const char* kBlockOtherPointsCaption = " Ada Diğer Noktaları kontrol ediliyor... ";
inline constexpr const char* kOtherPointsWritten = "Ada içi diğer noktalar yazıldı__";
inline constexpr const char* kNoPointOnEasementCorner = "İrtifak Köşesinde Nokta Yok";
inline constexpr const char* kEasementCorner = " IRTIFAK ALANININ ";
inline constexpr const char* kEasementCornersWritten = "İRTİFAK noktaları yazıldı__";
}  // namespace text

// The layer of the marks at corners without a point: dropped with its
// objects and drawn again by every points check.
inline constexpr const char* kErrorLayer = "NOKTA_HATA";
inline constexpr int kErrorLayerColour = 10;
inline constexpr double kErrorCircleRadius = 2.0;  // m

// Tags the points check gives the points it finds.
namespace tag {
inline constexpr const char* kParcelPoint = "PARSELNOKTA";
inline constexpr const char* kOsPoint = "OSNOKTA";
inline constexpr const char* kDetailPoint = "DETAYNOKTA";
}  // namespace tag

// PARSEL_NOKTA.Tip: a corner of a parcel or block, or another point of a
// block.
inline constexpr int kCornerPoint = 1;
inline constexpr int kOtherPoint = 2;
// PARSEL_NOKTA.PARSEL of another point of a block.
inline constexpr const char* kNoParcel = "-1";
// The parcel part of an area name without "/".
inline constexpr const char* kWholeBlock = "0";

// How far around a block its other points are looked for, m, and the join
// of that offset (round).
inline constexpr double kOtherPointsReach = 35.0;
inline constexpr int kOtherPointsJoin = 1;
// Half the side of the window scanned for points around a corner, m.
inline constexpr double kCornerWindow = 0.05;
// The host's highlight mode for the point being looked at.
inline constexpr int kHighlightPoint = 4;

}  // namespace kroki::checks
