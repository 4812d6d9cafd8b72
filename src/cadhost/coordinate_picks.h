// Picks given as drawing coordinates: the command line's answers to a
// tool's prompts ("--pick X,Y" and "--pick end"), served in the order the
// tool asks for them.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "cadhost/cad_host.h"
#include "host/picks.h"

namespace kroki::cadhost {

// One answer: a point, or the end of a pick of several objects.
struct CoordinatePick {
  std::optional<host::HostCoord> point;  // nothing: "end"
};

// Reads "X,Y" (X the northing, Y the easting, "." as the decimal point,
// whatever the locale) or "end". Throws HostError naming the text
// otherwise.
CoordinatePick ParseCoordinatePick(const std::string& text);

// A point pick takes the next answer's point. An object pick takes the
// object under the next point, found as a click in the view finds it (on
// layers that are on and not locked, of the pick's types), one point for
// a pick of one object, every point up to "end" for a pick of several.
// A pick with no answer left, or one that meets "end" before any point,
// is a cancel, as Esc is in the view; so is a pick of several whose
// answers run out before its "end". A point with no object under it
// throws HostError naming the point and the prompt: the tool ends and
// changes nothing.
class CoordinatePicks : public host::PickProvider {
 public:
  // tolerance: how far from a point (drawing units) an object's line may
  // lie and still be picked there.
  CoordinatePicks(CadHost& host, std::vector<CoordinatePick> answers, double tolerance = 0.01);

  // Answers not used by the tool (a script that gave more than it asked).
  int Unused() const { return static_cast<int>(answers_.size()); }
  // The prompts asked, in order.
  const std::vector<std::string>& Prompts() const { return prompts_; }

  std::optional<host::HostCoord> PickPoint(const std::string& prompt) override;
  std::optional<host::HostCoord> PickSecondPoint(const std::string& prompt, const host::HostCoord& from) override;
  std::optional<host::HostCoord> PickPlace(const std::string& prompt, const host::HostObject& preview) override;
  std::optional<std::vector<int>> PickObjects(const std::string& prompt, const host::HostEnumSet& types,
                                              host::PickCount count) override;

 private:
  std::optional<host::HostCoord> NextPoint(const std::string& prompt);
  int ObjectUnder(const host::HostCoord& point, const std::string& prompt, const host::HostEnumSet& types) const;

  CadHost& host_;
  std::deque<CoordinatePick> answers_;
  double tolerance_;
  std::vector<std::string> prompts_;
};

}  // namespace kroki::cadhost
