#include "sketch/point_names.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "db/names.h"
#include "db/profile.h"
#include "geometry/polygon_toolkit.h"
#include "host/host_app.h"
#include "sketch/clutter.h"
#include "sketch/sketch_error.h"
#include "sketch/sketch_labels.h"
#include "sketch/sketch_names.h"

namespace kroki::sketch {
namespace {

using host::HostApp;
using host::HostCoord;
using host::HostObject;

constexpr const char* kPointFailed = " Nokta adı oluştururken Hata oluştu..";
constexpr const char* kTraversePrefix = "P";
constexpr const char* kOffsetMark = "OS";
// The host's highlight of the point being named.
constexpr int kHighlightPoint = 4;
// How far around a point its lines are looked for.
constexpr double kLineReach = 0.2;
// Metres of label distance per character, and the last factor tried.
constexpr double kFactorStep = 0.1;
constexpr double kOrdinaryFactor = 0.2;
constexpr double kBalustradeFactor = 0.1;
constexpr double kLastFactor = 0.5;
constexpr int kTurnStep = 10;
// The least gap between a label's box and its point, in label heights.
constexpr double kClearanceGap = 0.25;
constexpr int kFullTurn = 400;
// The places a crowded label is tried at: directions around its point,
// and rings of distance a half height apart.
constexpr int kSettleDirections = 16;
constexpr int kSettleRings = 4;
constexpr double kSettleRingStep = 0.5;
constexpr const char* kNameCrowded = "Nokta adı için boş yer bulunamadı: ";

// The point name as the block list writes it: leading zeros dropped, an
// offset point ("OS3") put under its block.
std::string NormalisedName(const std::string& name, const std::string& block) {
  if (!name.empty() && name.front() == '0') return WholeNumberText(name, name);
  if (name.find(kOffsetMark) != std::string::npos) return block + "/" + name;
  return name;
}

// Where a polygon or adjoining-block label stands: d north of the point
// on an unturned sketch, d east on a turned one.
HostCoord BesidePoint(const HostCoord& p, double d, double rotation) {
  return rotation == 0.0 ? HostCoord(p.X() + d, p.Y()) : HostCoord(p.X(), p.Y() + d);
}

int RoundedBearing(const HostCoord& from, const HostCoord& to) {
  return static_cast<int>(std::nearbyint(geometry::BearingGrads(to.X() - from.X(), to.Y() - from.Y())));
}

// The blocks of the project (as read into ada) whose number begins with
// block and is longer: the ones a point name beginning with block may
// belong to instead.
std::vector<std::string> LongerBlocks(db::Database& database, const std::string& block) {
  db::Statement blocks = database.Prepare(std::string("SELECT DISTINCT adi FROM ") + db::table::kAda +
                                          " WHERE length(adi) > length(?1) AND substr(adi, 1, length(?1)) = ?1");
  blocks.BindAll(block);
  std::vector<std::string> longer;
  while (blocks.Step()) longer.push_back(blocks.Text(0));
  return longer;
}

class PointNamer {
 public:
  PointNamer(app::Workspace& workspace, const db::RoleVariables& roles, const std::string& block, double rotation,
             const PointNaming& naming)
      : workspace_(workspace),
        host_(workspace.Host()),
        roles_(roles),
        block_(block),
        rotation_(rotation),
        naming_(naming),
        longer_blocks_(LongerBlocks(workspace.Database(), block)) {}

  // The labels written by Run, taken away.
  std::vector<PointNamePlace> TakePlaces() { return std::move(places_); }

  void Run() {
    std::optional<host::HostWorldType> window;
    if (naming_.within) {
      const PointNaming::Circle& c = *naming_.within;
      window = host::HostWorldType(HostCoord(c.centre.X() - c.radius, c.centre.Y() - c.radius),
                                   HostCoord(c.centre.X() + c.radius, c.centre.Y() + c.radius));
    }
    host::HostScan scan = host_.BeginScan(window, roles_.PointNoLayerSet, {host::kTypePoint});
    HostObject point;
    while (scan.NextObject(point)) {
      const int pos = scan.CurrentIndex();
      if (naming_.within && std::hypot(point.Point1().X() - naming_.within->centre.X(),
                                       point.Point1().Y() - naming_.within->centre.Y()) > naming_.within->radius) {
        continue;
      }
      try {
        Name(point, pos);
      } catch (const std::exception& e) {
        workspace_.Ui().Error(point.Name() + "__" + last_line_name_ + kPointFailed + e.what());
      }
      if (!point.Name().starts_with(kTraversePrefix) && point.GisKey() != cls::kIn &&
          point.Tag() != tag::kAdjoiningBlockPoint) {
        host_.DeleteObject(pos);
      }
    }
  }

 private:
  void Name(const HostObject& point, int pos) {
    const std::string& name = point.Name();
    const bool adjoining = point.Tag() == tag::kAdjoiningBlockPoint;
    if ((point.GisKey() == cls::kIn || name.starts_with(kTraversePrefix)) && !adjoining) {
      const double height = HeightOf(point.LayerIndex());
      const bool balustrade = roles_.BalastroLayerSet.Contains(point.LayerIndex());
      if (name.starts_with(kTraversePrefix)) {
        AddBeside(point, name, height, LabelLayer(point), tag::kTraversePoint);
      } else if (const std::optional<std::string> label = PointLabelText(name, block_, longer_blocks_)) {
        AddPointName(point, pos, *label, height, balustrade);
      }
    }
    if (adjoining && naming_.adjoining_labels) {
      int layer = host_.Layers().IndexOf(kAdjoiningPointLayer);
      if (layer <= 0) layer = host_.Layers().AddLayer(kAdjoiningPointLayer, kAdjoiningPointLayerColour);
      AddBeside(point, name, HeightOf(point.LayerIndex()), layer, tag::kAdjoiningBlockPoint);
    }
  }

  int LabelLayer(const HostObject& point) const {
    return naming_.label_layer >= 0 ? naming_.label_layer : point.LayerIndex();
  }

  double HeightOf(int layer) {
    auto it = heights_.find(layer);
    if (it == heights_.end()) {
      it = heights_.emplace(layer, LabelHeightOfLayer(workspace_, host_.Layers().LayerAt(layer).Name())).first;
    }
    return it->second;
  }

  // A label that needs no free place: polygon and adjoining-block points.
  void AddBeside(const HostObject& point, const std::string& text, double height, int layer, const char* mark) {
    const double d = workspace_.Profile().BalastroCap() + 1.0;
    HostObject label =
        host_.MakeTextObject(BesidePoint(point.Point1(), d, rotation_), text, 0, 1, height, rotation_, "M", layer);
    label.SetTag(mark);
    label.SetGisKey(cls::kIn);
    host_.AddObject(label);
  }

  // The bearings of the lines at the point; each line found is marked as
  // the sheet's.
  std::vector<int> LineBearings(const HostObject& point) {
    const HostCoord& p = point.Point1();
    host::HostWorldType window = point.Extent();
    window.Grow(kLineReach, kLineReach);
    std::vector<int> bearings;
    std::vector<std::pair<int, HostObject>> marked;
    {
      host::HostScan scan = host_.BeginScan(window, {}, {host::kTypeLine});
      HostObject line;
      while (scan.NextObject(line)) {
        last_line_name_ = line.Name();
        HostCoord a = line.Point1();
        HostCoord b = line.Point2();
        if (!window.ClipSegment(a, b)) continue;
        if (p.SameAs(line.Point1())) {
          bearings.push_back(RoundedBearing(p, line.Point2()));
        } else if (line.Point2().SameAs(p)) {
          bearings.push_back(RoundedBearing(p, line.Point1()));
        } else {
          bearings.push_back(RoundedBearing(p, a));
          bearings.push_back(RoundedBearing(p, b));
        }
        line.SetGisKey(cls::kIn);
        marked.emplace_back(scan.CurrentIndex(), std::move(line));
      }
    }
    for (const auto& [index, line] : marked) host_.ReplaceObject(index, line);
    return bearings;
  }

  void AddPointName(const HostObject& point, int pos, const std::string& text, double height, bool balustrade) {
    host_.HighlightObject(pos, kHighlightPoint);
    const std::vector<int> bearings = LineBearings(point);
    if (bearings.empty()) return;
    double dir = FreestDirection(bearings);
    const double cap = balustrade ? workspace_.Profile().BalastroCap() : 0.0;
    const double first_factor = balustrade ? kBalustradeFactor : kOrdinaryFactor;
    double factor = first_factor;
    const double characters = static_cast<double>(text.size());
    // Half the label's box along and across its baseline.
    const double half_width =
        host_.TextLength(host_.MakeTextObject(point.Point1(), text, 0, 1, height, rotation_, "M", 0)) / 2.0;
    const double half_height = height / 2.0;
    int turn = kTurnStep;
    HostObject candidate;
    while (true) {
      const double radians = dir * std::numbers::pi / 200.0;
      // The distance grows with the factor, in metres per character. On a
      // sketch drawn at paper size a label is larger than those distances:
      // it then stands at least clear of its point (its box not holding
      // the point, with a gap of a quarter of its height), and each round
      // of the search moves it out by a character's width per step of the
      // factor, so that a later round can find a free place.
      const double along = std::fabs(std::sin(radians + rotation_));
      const double across = std::fabs(std::cos(radians + rotation_));
      const double clear =
          std::min(along > 1e-12 ? half_width / along : HUGE_VAL, across > 1e-12 ? half_height / across : HUGE_VAL) +
          kClearanceGap * height;
      const double distance =
          std::max(cap + characters * factor,
                   cap + clear + (factor - first_factor) / kFactorStep * 2.0 * half_width / std::max(characters, 1.0));
      const HostCoord at(point.Point1().X() + std::cos(radians) * distance,
                         point.Point1().Y() + std::sin(radians) * distance);
      candidate = host_.MakeTextObject(at, text, 0, 1, height, rotation_, "M", LabelLayer(point));
      const int crowd = ClutterCount(host_, candidate);
      if (crowd == 0 || crowd == -1) break;
      dir += turn;
      turn += kTurnStep;
      if (turn >= kFullTurn) {
        turn = 0;
        factor += kFactorStep;
      }
      if (factor >= kLastFactor - 1e-9) break;
      if (dir > kFullTurn) dir -= kFullTurn;
    }
    candidate.SetTag(tag::kPointName);
    candidate.SetGisKey(point.GisKey());
    places_.push_back({host_.AddObject(candidate), point.Point1()});
  }

  app::Workspace& workspace_;
  HostApp& host_;
  const db::RoleVariables& roles_;
  const std::string& block_;
  double rotation_;
  const PointNaming& naming_;
  std::string last_line_name_;
  std::map<int, double> heights_;
  std::vector<std::string> longer_blocks_;
  std::vector<PointNamePlace> places_;  // the labels written
};

}  // namespace

std::string WholeNumberText(const std::string& digits, const std::string& name) {
  long long value = 0;
  const char* first = digits.data();
  const char* last = first + digits.size();
  const auto [end, error] = std::from_chars(first, last, value);
  if (digits.empty() || error != std::errc() || end != last) {
    throw SketchError("the point name \"" + name + "\" does not end in a whole number");
  }
  return std::to_string(value);
}

std::optional<std::string> PointLabelText(const std::string& name, const std::string& block,
                                          const std::vector<std::string>& project_blocks) {
  const std::string normalised = NormalisedName(name, block);
  if (const std::size_t slash = normalised.find('/'); slash != std::string::npos) {
    if (normalised.compare(0, slash, block) != 0 || slash != block.size()) return std::nullopt;
  } else {
    if (!normalised.starts_with(block)) return std::nullopt;
    for (const std::string& other : project_blocks) {
      if (other.size() > block.size() && other.starts_with(block) && normalised.starts_with(other)) return std::nullopt;
    }
  }
  if (const std::size_t slash = name.find('/'); slash != std::string::npos) return name.substr(slash + 1);
  if (name.find(kOffsetMark) != std::string::npos) return name;
  return WholeNumberText(normalised.substr(block.size()), name);
}

double FreestDirection(std::vector<int> bearings) {
  const int n = static_cast<int>(bearings.size());
  geometry::SortIntegers(bearings, n - 1);
  bearings.push_back(bearings.front());
  double best = 0.0;
  double dir = 0.0;
  for (int i = 0; i < n; ++i) {
    int gap = bearings[i + 1] - bearings[i];
    if (gap < 0) gap += kFullTurn;
    if (gap > kFullTurn) gap -= kFullTurn;
    if (gap >= best) {
      best = gap;
      dir = bearings[i] + gap / 2.0;
    }
  }
  if (dir == 0.0) dir = bearings[n] / 2.0;
  if (dir > kFullTurn) dir -= kFullTurn;
  return dir;
}

std::vector<PointNamePlace> NameBoundaryPoints(app::Workspace& workspace, const db::RoleVariables& roles,
                                               const std::string& block, double rotation, const PointNaming& naming) {
  if (roles.PointNoLayerSet.Empty()) return {};
  PointNamer namer(workspace, roles, block, rotation, naming);
  namer.Run();
  return namer.TakePlaces();
}

void SettlePointNames(app::Workspace& workspace, const std::vector<PointNamePlace>& places) {
  HostApp& host = workspace.Host();
  for (const PointNamePlace& place : places) {
    HostObject label;
    try {
      label = host.ReadObject(place.index);
    } catch (const std::exception&) {
      continue;  // deleted by a later pass
    }
    if (label.TypeCode() != host::kTypeText) continue;
    if (TextsMeeting(host, label, place.index, kTextClearance) == 0 && LinesCrossing(host, label) == 0) continue;
    const HostCoord& p = place.point;
    const double height = label.TextHeight();
    const double angle = label.TextAngle();
    const double half_width = host.TextLength(label) / 2.0;
    const double half_height = height / 2.0;
    const double current = geometry::BearingGrads(label.Point1().X() - p.X(), label.Point1().Y() - p.Y());
    std::optional<HostObject> free;
    for (int ring = 0; ring < kSettleRings && !free; ++ring) {
      for (int k = 0; k < kSettleDirections && !free; ++k) {
        // Around where it stood: 0, +1, -1, +2, -2, ... steps.
        const int step = (k + 1) / 2 * (k % 2 == 1 ? 1 : -1);
        const double radians = (current + step * (kFullTurn / kSettleDirections)) * std::numbers::pi / 200.0;
        // As the search of the first place: the box holds the point clear
        // by a quarter of the height.
        const double along = std::fabs(std::sin(radians + angle));
        const double across = std::fabs(std::cos(radians + angle));
        const double clear =
            std::min(along > 1e-12 ? half_width / along : HUGE_VAL, across > 1e-12 ? half_height / across : HUGE_VAL) +
            kClearanceGap * height;
        const double distance = clear + ring * kSettleRingStep * height;
        HostObject candidate =
            host.MakeTextObject(HostCoord(p.X() + std::cos(radians) * distance, p.Y() + std::sin(radians) * distance),
                                label.TextValue(), 0, 1, height, angle, label.Justification(), label.LayerIndex());
        candidate.SetTag(label.Tag());
        candidate.SetGisKey(label.GisKey());
        if (TextsMeeting(host, candidate, place.index, kTextClearance) == 0 && LinesCrossing(host, candidate) == 0) {
          free = std::move(candidate);
        }
      }
    }
    if (free) {
      host.ReplaceObject(place.index, *free);
    } else {
      workspace.Ui().Log(kNameCrowded + label.TextValue());
    }
  }
}

}  // namespace kroki::sketch
