/*
 * Writes the registered distance between a line's two ends as a text beside the line, then shifts
 * such texts where they collide with others. WriteFrontages matches the line's ends to points and
 * koor rows, picks the less crowded side and records the text's drawing index, its line's ends and
 * its offset. SettleFrontages reads those records back, so it must run afterwards on the same
 * drawing, while the indices still name the same objects. Both passes share one sign convention:
 * side -1 of the recorded from-to direction is where the text was put.
 */
#include "sketch/frontages.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "db/names.h"
#include "host/host_app.h"
#include "sketch/clutter.h"
#include "sketch/koor_rows.h"
#include "sketch/sketch_layers.h"
#include "sketch/sketch_names.h"

namespace kroki::sketch {
namespace {

using host::HostApp;
using host::HostCoord;
using host::HostObject;

constexpr const char* kFrontagesWritten = "Cepheler Yazıldı....";

// The koor point number of the registered position p, empty when no row
// has it.
std::string PointNumberAt(db::Database& database, const HostCoord& p) {
  // The tolerance is bound once as ?3 and serves both axes. A row whose noktano is NULL counts as
  // no number; with several rows in the window, LIMIT 1 takes one in no set order.
  db::Statement find =
      database.Prepare(std::string("SELECT noktano FROM ") + db::table::kKoor +
                       " WHERE y BETWEEN ?1 - ?3 AND ?1 + ?3 AND x BETWEEN ?2 - ?3 AND ?2 + ?3 LIMIT 1");
  find.BindAll(p.Y(), p.X(), kKoorTolerance);
  if (!find.Step() || find.IsNull(0)) return {};
  return find.Text(0);
}

// The direction of a frontage text along the line from a to b: atan of
// ΔX/ΔY, a quarter turn for a line along X; turned half round when it
// would read from the wrong side (50 to 100 grads).
double FrontageAngle(const HostCoord& a, const HostCoord& b, double distance, app::UiPort& ui) {
  // Swapping two distinct ends does not alter the text's direction: dx / dy keeps its value, and
  // along X the +100 grads case is turned half round to 300, the same direction as -100.
  const double dx = a.X() - b.X();
  const double dy = a.Y() - b.Y();
  double theta = 0.0;
  if (dy != 0.0) {
    theta = std::atan(dx / dy);
  } else if (dx > 0.0) {
    theta = std::numbers::pi / 2.0;
  } else if (dx < 0.0) {
    theta = -std::numbers::pi / 2.0;
  }
  // The rounded value decides the half turn, so 49.5 grads counts as 50. With dx = dy = 10, theta
  // is pi / 4, or 50 grads, and the result is 5 pi / 4; -50 grads stays as it is.
  const double grads = std::nearbyint(theta * 200.0 / std::numbers::pi);  // halves to even
  ui.Log(std::to_string(static_cast<long long>(grads)) + "___" + KoorText(distance));
  if (grads >= 50.0 && grads <= 100.0) theta += std::numbers::pi;
  return theta;
}

// True when a text near the middle of the line already shows value.
bool AlreadyWritten(HostApp& host, const HostCoord& middle, double reach, const std::string& value) {
  host::HostWorldType window(middle, middle);
  window.Grow(reach, reach);
  // No layer filter, so an equal text on any layer counts.
  host::HostScan scan = host.BeginScan(window, {}, {host::kTypeText});
  while (scan.Next()) {
    if (scan.Current().TextValue() == value) return true;
  }
  return false;
}

// Where a crowded frontage text is tried along its line, as shares of
// the line's length, and the step by which its height shrinks.
constexpr double kAlongShares[] = {0.5, 0.3, 0.7, 0.15, 0.85};
// From a height of 2.0 with a minimum of 1.5 the rounds use 2.0, 1.6 and 1.5, the last being held
// at the minimum instead of falling to 1.28.
constexpr double kSmallerStep = 0.8;
// The sides of the line tried, in MaxCepheYboy from it: where the text
// stands (-1), the other side, then each a half farther out.
constexpr double kSides[] = {-1.0, 1.0, -1.5, 1.5};
constexpr const char* kFrontageCrowded = "Cephe yazısı için boş yer bulunamadı: ";

}  // namespace

// Returns (0, 0) when c has no registered position, which WriteFrontages detects by X not being
// above 0. If several points match, the last one scanned decides, even when it has no koor row and
// so sets the result back to (0, 0).
HostCoord RegisteredPointCoord(app::Workspace& workspace, const db::RoleVariables& roles, const HostCoord& c) {
  HostApp& host = workspace.Host();
  HostCoord result(0.0, 0.0);
  // An empty set would mean no layer filter in the scan below, not an empty scan.
  if (roles.PointNoLayerSet.Empty()) return result;
  HostObject probe = host.MakePointObject(c, "", "", 0);
  host::HostScan scan = host.BeginScan(probe.Extent(), roles.PointNoLayerSet, {host::kTypePoint});
  db::Statement find =
      workspace.Database().Prepare(std::string("SELECT x, y FROM ") + db::table::kKoor + " WHERE ADI = ?1 LIMIT 1");
  while (scan.Next()) {
    const HostObject& point = scan.Current();
    if (point.GisKey() != cls::kIn || !point.Point1().SameAs(c)) continue;
    find.Reset();
    find.BindAll(point.Name());
    result = find.Step() ? host.NewCoord(find.Double(1), find.Double(0)) : HostCoord(0.0, 0.0);
  }
  return result;
}

std::vector<FrontagePlace> WriteFrontages(app::Workspace& workspace, const db::RoleVariables& roles) {
  std::vector<FrontagePlace> places;
  HostApp& host = workspace.Host();
  app::UiPort& ui = workspace.Ui();
  const db::Profile& profile = workspace.Profile();
  const double min_height = profile.Double(setting::kMinCepheYboy);
  const double max_height = profile.Double(setting::kMaxCepheYboy);
  ui.SetBusy(true);

  host::HostEnumSet layers = roles.FrontageLayerSet;
  if (profile.Flag(setting::kCephe)) {
    const int parcel_lines = host.Layers().IndexOf(kParcelLinesLayer);
    if (parcel_lines > 0) layers.Add(parcel_lines);
  }
  int frontage_layer = host.Layers().IndexOf(kFrontageLayer);
  if (frontage_layer < 0) frontage_layer = host.Layers().AddLayer(kFrontageLayer, kEditLayerColour);

  // Without this guard an empty set would let the scan take lines from every layer.
  if (!layers.Empty()) {
    db::Database& database = workspace.Database();
    // Texts are added while this scan is open; the line type filter keeps them out of it.
    host::HostScan scan = host.BeginScan(std::nullopt, layers, {host::kTypeLine});
    HostObject line;
    while (scan.NextObject(line)) {
      const HostCoord a = RegisteredPointCoord(workspace, roles, line.Point1());
      const HostCoord b = RegisteredPointCoord(workspace, roles, line.Point2());
      const std::string start = PointNumberAt(database, a);
      const std::string end = PointNumberAt(database, b);
      if (!(a.X() > 0.0 && b.X() > 0.0)) continue;
      const double length = line.Length();
      // Two measures are in play: distance, from the registered positions, is the value written,
      // while length, from the drawn line, decides whether the text fits.
      const double distance = host.Math().Distance(a, b);
      if (!(length > 0.0 && distance > 0.0)) continue;

      const host::HostMath& math = host.Math();
      const HostCoord c1 = math.PointAlong(line.Point1(), line.Point2(), length / 2.0, -max_height);
      const HostCoord c2 = math.PointAlong(line.Point1(), line.Point2(), length / 2.0, max_height);
      const HostCoord c3 = math.PointAlong(line.Point1(), line.Point2(), length / 2.0, 0.0);
      const double angle = FrontageAngle(line.Point1(), line.Point2(), distance, ui);
      const std::string value = KoorText(distance);
      const auto make = [&](const HostCoord& at, double height) {
        return host.MakeTextObject(at, value, 0, 1, height, angle, "M", frontage_layer);
      };
      HostObject t1 = make(c1, max_height);
      HostObject t2 = make(c2, max_height);
      const double text_length = host.TextLength(t1);
      if (text_length > length) {
        const double height = std::max(length * max_height / text_length, min_height);
        t1 = make(c1, height);
        t2 = make(c2, height);
      }
      t1.SetGisKey(start + "_" + end);
      t2.SetGisKey(start + "_" + end);
      const int crowd1 = ClutterCount(host, t1);
      const int crowd2 = ClutterCount(host, t2);
      if (AlreadyWritten(host, c3, max_height, value)) continue;
      // The second side needs a crowded first side and a strictly lower count: 3 against 1 moves
      // the text, 2 against 2 does not.
      const bool second = crowd1 > 0 && crowd2 < crowd1;
      const int index = host.AddObject(second ? t2 : t1);
      // The ends are swapped for the second side, so that side -1 of from-to is the text's own
      // side in either case.
      places.push_back(
          {index, second ? line.Point2() : line.Point1(), second ? line.Point1() : line.Point2(), max_height});
    }
  }
  ui.Log(kFrontagesWritten);
  ui.SetBusy(false);
  return places;
}

// Moves only the texts that meet another text; one that merely crosses lines stays. The places
// tried go from the middle outwards at full height, then again at smaller heights.
void SettleFrontages(app::Workspace& workspace, const std::vector<FrontagePlace>& places) {
  HostApp& host = workspace.Host();
  const double min_height = workspace.Profile().Double(setting::kMinCepheYboy);
  for (const FrontagePlace& place : places) {
    HostObject text;
    try {
      text = host.ReadObject(place.index);
    } catch (const std::exception&) {
      continue;  // deleted by a later pass
    }
    if (text.TypeCode() != host::kTypeText || TextsMeeting(host, text, place.index, kTextClearance) == 0) continue;
    const double length = host.Math().Distance(place.from, place.to);
    if (!(length > 0.0)) continue;
    const auto make = [&](double along, double side, double height) {
      HostObject moved = host.MakeTextObject(host.Math().PointAlong(place.from, place.to, along, side),
                                             text.TextValue(), 0, 1, height, text.TextAngle(), "M", text.LayerIndex());
      moved.SetGisKey(text.GisKey());
      moved.SetTag(text.Tag());
      return moved;
    };
    // free takes the first place clear of both texts and lines and ends the search. off_texts
    // keeps the first place that is clear of texts but crosses lines; as the heights shrink, it is
    // also the tallest such place. A smaller text clear of lines is thus preferred to a larger one
    // across them.
    std::optional<HostObject> free;
    std::optional<HostObject> off_texts;
    // The text stands on the left of from-to (side -1), at the middle.
    for (double height = text.TextHeight(); !free; height = std::max(height * kSmallerStep, min_height)) {
      for (const double share : kAlongShares) {
        for (const double side : kSides) {
          // Exact comparison works here, because the first round uses the text's own height
          // unchanged and the shares and sides are the table's values.
          if (height == text.TextHeight() && share == 0.5 && side == -1.0) continue;  // where it stands
          HostObject candidate = make(length * share, side * place.offset, height);
          // Along the line the text keeps within it.
          if (share != 0.5 && host.TextLength(candidate) / 2.0 > std::min(share, 1.0 - share) * length) continue;
          if (TextsMeeting(host, candidate, place.index, kTextClearance) > 0) continue;
          if (LinesCrossing(host, candidate) == 0) {
            free = std::move(candidate);
            break;
          }
          if (!off_texts) off_texts = std::move(candidate);
        }
        if (free) break;
      }
      if (!(height > min_height)) break;
    }
    if (!free) free = std::move(off_texts);
    if (free) {
      // Replaced under its own index. When no place was found, the text stays where it is and only
      // the log tells of it.
      host.ReplaceObject(place.index, *free);
    } else {
      // The key names the line's two point numbers, when it has them.
      const std::string& key = text.GisKey();
      // An end without a number leaves the underscore at the edge of the key, as in "12_" or
      // "_12", and such a key is not shown. The empty test must come before front() and back().
      const bool named = !key.empty() && key.front() != '_' && key.back() != '_';
      workspace.Ui().Log(kFrontageCrowded + text.TextValue() + (named ? " (" + key + ")" : std::string()));
    }
  }
}

}  // namespace kroki::sketch
