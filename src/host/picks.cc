/*
 * Plays back prepared pick answers in order and gives checked access to picked objects. Each
 * request records its prompt and then takes one answer from the front of the queue, so points and
 * object lists must be pushed in the order in which the operation asks for them.
 */
#include "host/picks.h"

#include <string>

#include "host/errors.h"

namespace kroki::host {

std::optional<HostCoord> ScriptedPickProvider::NextPoint(const std::string& prompt) {
  // Recorded before anything can fail, so Prompts also shows a request that was cancelled or
  // threw.
  prompts_.push_back(prompt);
  if (answers_.empty()) return std::nullopt;
  Answer answer = std::move(answers_.front());
  // The answer leaves the queue before its kind is checked, so a mismatch uses it up as well.
  answers_.pop_front();
  if (std::holds_alternative<Cancel>(answer)) return std::nullopt;
  if (const auto* point = std::get_if<HostCoord>(&answer)) return *point;
  throw HostError("scripted pick: a point was asked (\"" + prompt + "\") but the next answer is a list of objects");
}

std::optional<HostCoord> ScriptedPickProvider::PickPoint(const std::string& prompt) { return NextPoint(prompt); }

std::optional<HostCoord> ScriptedPickProvider::PickSecondPoint(const std::string& prompt, const HostCoord&) {
  return NextPoint(prompt);
}

std::optional<HostCoord> ScriptedPickProvider::PickPlace(const std::string& prompt, const HostObject&) {
  return NextPoint(prompt);
}

// The indices come back as they were pushed; the wanted types and the count are not consulted.
std::optional<std::vector<int>> ScriptedPickProvider::PickObjects(const std::string& prompt, const HostEnumSet&,
                                                                  PickCount) {
  prompts_.push_back(prompt);
  if (answers_.empty()) return std::nullopt;
  Answer answer = std::move(answers_.front());
  answers_.pop_front();
  if (std::holds_alternative<Cancel>(answer)) return std::nullopt;
  if (auto* indices = std::get_if<std::vector<int>>(&answer)) return std::move(*indices);
  throw HostError("scripted pick: objects were asked (\"" + prompt + "\") but the next answer is a point");
}

// The reference points into the vector, so a later Add or Clear can invalidate it.
const HostObject& HostCollection::Item(int i) const {
  if (i < 0 || i >= Count()) {
    throw HostError("collection item " + std::to_string(i) + " out of range (the collection has " +
                    std::to_string(Count()) + ")");
  }
  return objects_[static_cast<std::size_t>(i)];
}

int HostCollection::ItemIndex(int i) const {
  Item(i);  // range check
  return indices_[static_cast<std::size_t>(i)];
}

}  // namespace kroki::host
