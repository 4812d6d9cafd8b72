/*
 * Answers a tool's pick prompts from a queue of prepared answers instead of a mouse.
 * ParseCoordinatePick turns a text into a point or an end mark, and every pick takes its answers
 * from the front of the queue, so one answer too many or too few shifts all later picks. Point
 * picks hand the point back as it is, while object picks look it up in the drawing that is active
 * at that moment.
 */
#include "cadhost/coordinate_picks.h"

#include <algorithm>
#include <string>
#include <utility>

#include "cadhost/object_hit.h"
#include "host/errors.h"
#include "host/numbers.h"

namespace kroki::cadhost {

CoordinatePick ParseCoordinatePick(const std::string& text) {
  // Any letter case will do, so "END" also gives the pick without a point.
  if (host::AsciiLower(text) == "end") return {};
  const std::size_t comma = text.find(',');
  // Exactly one comma is accepted: "12.5,40" gives X 12.5 and Y 40, while "12,5,40" has two and
  // falls through to the throw.
  if (comma != std::string::npos && text.find(',', comma + 1) == std::string::npos) {
    const std::optional<double> x = host::ParseDouble(std::string_view(text).substr(0, comma));
    const std::optional<double> y = host::ParseDouble(std::string_view(text).substr(comma + 1));
    if (x && y) return {host::HostCoord(*x, *y)};
  }
  throw host::HostError("pick \"" + text + "\": expected X,Y (northing, easting; \".\" as the decimal point) or end");
}

CoordinatePicks::CoordinatePicks(CadHost& host, std::vector<CoordinatePick> answers, double tolerance)
    : host_(host), answers_(answers.begin(), answers.end()), tolerance_(tolerance) {}

std::optional<host::HostCoord> CoordinatePicks::NextPoint(const std::string& prompt) {
  prompts_.push_back(prompt);
  if (answers_.empty()) return std::nullopt;
  const CoordinatePick answer = answers_.front();
  answers_.pop_front();
  return answer.point;  // "end" cancels a point pick
}

std::optional<host::HostCoord> CoordinatePicks::PickPoint(const std::string& prompt) { return NextPoint(prompt); }

// The start point is not used: answers are absolute coordinates, not offsets from it.
std::optional<host::HostCoord> CoordinatePicks::PickSecondPoint(const std::string& prompt, const host::HostCoord&) {
  return NextPoint(prompt);
}

std::optional<host::HostCoord> CoordinatePicks::PickPlace(const std::string& prompt, const host::HostObject&) {
  return NextPoint(prompt);
}

int CoordinatePicks::ObjectUnder(const host::HostCoord& point, const std::string& prompt,
                                 const host::HostEnumSet& types) const {
  // With no drawing open there is no hit either, so both cases end in the same error.
  const std::optional<int> hit =
      host_.HasActive() ? ObjectAt(host_.Active(), point, tolerance_, types) : std::optional<int>();
  if (!hit) {
    throw host::HostError("pick " + host::FormatShortest(point.X()) + "," + host::FormatShortest(point.Y()) + " (\"" +
                          prompt + "\"): no object there on the layers this step picks from");
  }
  return *hit;
}

std::optional<std::vector<int>> CoordinatePicks::PickObjects(const std::string& prompt, const host::HostEnumSet& types,
                                                             host::PickCount count) {
  prompts_.push_back(prompt);
  if (count == host::PickCount::kOne) {
    if (answers_.empty() || !answers_.front().point) {
      // The "end" is used up too, so that the next prompt starts at the answer after it.
      if (!answers_.empty()) answers_.pop_front();
      return std::nullopt;
    }
    const host::HostCoord point = *answers_.front().point;
    answers_.pop_front();
    return std::vector<int>{ObjectUnder(point, prompt, types)};
  }
  std::vector<int> picked;
  while (!answers_.empty()) {
    const CoordinatePick answer = answers_.front();
    answers_.pop_front();
    if (!answer.point) {
      // An "end" before any object is a cancel, so callers never get an empty list.
      if (picked.empty()) return std::nullopt;
      return picked;
    }
    const int index = ObjectUnder(*answer.point, prompt, types);
    // Two points on one object pick it once (in the view a second click
    // takes it out again; a script means it once).
    if (std::find(picked.begin(), picked.end(), index) == picked.end()) picked.push_back(index);
  }
  return std::nullopt;  // the answers ran out before "end"
}

}  // namespace kroki::cadhost
