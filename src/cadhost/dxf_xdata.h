// Our attributes in the XDATA of DXF entities and layers: group 1000
// strings "KEY=VALUE" after group 1001 kDxfAppName. Private to the DXF
// reader and writer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cadhost/dxf_codepage.h"

namespace kroki::cadhost {

// Keys of our XDATA. Objects: NAME, TAG, GISKEY, TALAN (registered area),
// COLOR (a colour DXF group 62 cannot hold), LTYPE, LWIDTH, LSCALE, PCODE
// (point code), TATTR / TFLAG (text attribute and flag), TXT (a text value
// TEXT group 1 cannot hold), JUST (an unknown justification code), ANG (an
// angle in radians the degrees of the file do not give back exactly),
// SFLAG / SSIZE (symbol flag, a size the INSERT scale cannot hold), VZ
// (heights of polyline vertices), GROUP / RING (rings of one area).
// Layers: INDEX (the layer index), NAME (a name DXF does not allow), COLOR,
// PROPS (the property document when it is not the default one).
namespace dxf_key {
inline constexpr std::string_view kName = "NAME";
inline constexpr std::string_view kTag = "TAG";
inline constexpr std::string_view kGisKey = "GISKEY";
inline constexpr std::string_view kRegisteredArea = "TALAN";
inline constexpr std::string_view kColour = "COLOR";
inline constexpr std::string_view kLineType = "LTYPE";
inline constexpr std::string_view kLineWidth = "LWIDTH";
inline constexpr std::string_view kLineScale = "LSCALE";
inline constexpr std::string_view kPointCode = "PCODE";
inline constexpr std::string_view kTextAttribute = "TATTR";
inline constexpr std::string_view kTextFlag = "TFLAG";
inline constexpr std::string_view kText = "TXT";
inline constexpr std::string_view kJustification = "JUST";
inline constexpr std::string_view kAngle = "ANG";
inline constexpr std::string_view kSymbolFlag = "SFLAG";
inline constexpr std::string_view kSymbolSize = "SSIZE";
inline constexpr std::string_view kVertexHeights = "VZ";
inline constexpr std::string_view kGroup = "GROUP";
inline constexpr std::string_view kRing = "RING";
inline constexpr std::string_view kLayerIndex = "INDEX";
inline constexpr std::string_view kProperties = "PROPS";
}  // namespace dxf_key

inline constexpr std::string_view kRingOuter = "outer";
inline constexpr std::string_view kRingHole = "hole";

// The KEY=VALUE pairs of one entity or layer, values in UTF-8.
class DxfXData {
 public:
  // Longest group 1000 string we write, in bytes of the file (DXF allows
  // 255).
  static constexpr std::size_t kMaxString = 250;

  void Set(std::string_view key, std::string value);
  // The value of key, or nullptr.
  const std::string* Find(std::string_view key) const;
  bool Empty() const { return entries_.empty(); }
  const std::vector<std::pair<std::string, std::string>>& Entries() const { return entries_; }

  // The group 1000 strings in the file's bytes. Control characters and '%'
  // in values are written as %XX; a value too long for one string goes on
  // in further strings "KEY+=...".
  std::vector<std::string> Encode(DxfCodePage page) const;
  // The pairs of the group 1000 strings of our application, as read from
  // the file. Strings without '=' are ignored.
  static DxfXData Decode(const std::vector<std::string>& strings, DxfCodePage page);

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

// Shortest text that reads back as exactly the same double.
std::string FormatDouble(double value);
// Whole text as a finite number; empty when it is not one.
std::optional<double> ParseDouble(std::string_view text);
std::optional<int> ParseInt(std::string_view text);

}  // namespace kroki::cadhost
