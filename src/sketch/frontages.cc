#include "sketch/frontages.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <string>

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
  const double grads = std::nearbyint(theta * 200.0 / std::numbers::pi);  // halves to even
  ui.Log(std::to_string(static_cast<long long>(grads)) + "___" + KoorText(distance));
  if (grads >= 50.0 && grads <= 100.0) theta += std::numbers::pi;
  return theta;
}

// True when a text near the middle of the line already shows value.
bool AlreadyWritten(HostApp& host, const HostCoord& middle, double reach, const std::string& value) {
  host::HostWorldType window(middle, middle);
  window.Grow(reach, reach);
  host::HostScan scan = host.BeginScan(window, {}, {host::kTypeText});
  while (scan.Next()) {
    if (scan.Current().TextValue() == value) return true;
  }
  return false;
}

}  // namespace

HostCoord RegisteredPointCoord(app::Workspace& workspace, const db::RoleVariables& roles, const HostCoord& c) {
  HostApp& host = workspace.Host();
  HostCoord result(0.0, 0.0);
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

void WriteFrontages(app::Workspace& workspace, const db::RoleVariables& roles) {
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

  if (!layers.Empty()) {
    db::Database& database = workspace.Database();
    host::HostScan scan = host.BeginScan(std::nullopt, layers, {host::kTypeLine});
    HostObject line;
    while (scan.NextObject(line)) {
      const HostCoord a = RegisteredPointCoord(workspace, roles, line.Point1());
      const HostCoord b = RegisteredPointCoord(workspace, roles, line.Point2());
      const std::string start = PointNumberAt(database, a);
      const std::string end = PointNumberAt(database, b);
      if (!(a.X() > 0.0 && b.X() > 0.0)) continue;
      const double length = line.Length();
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
      host.AddObject(crowd1 > 0 && crowd2 < crowd1 ? t2 : t1);
    }
  }
  ui.Log(kFrontagesWritten);
  ui.SetBusy(false);
}

}  // namespace kroki::sketch
