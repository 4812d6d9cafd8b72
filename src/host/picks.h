// Picks: how the host asks the user for points and objects.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/coord.h"
#include "host/enum_set.h"
#include "host/object.h"

namespace kroki::host {

// How many objects one object pick takes: several, ended by the user
// (Enter in the view), or one, ended by the first object picked.
enum class PickCount { kSeveral, kOne };

// Serves the host's picks. The drawing view serves them in the window; a
// scripted queue serves them in the command line and the tests. Every
// method answers nothing (std::nullopt) when the user cancels.
class PickProvider {
 public:
  virtual ~PickProvider() = default;
  virtual std::optional<HostCoord> PickPoint(const std::string& prompt) = 0;
  // A second point, shown with a rubber line from `from`.
  virtual std::optional<HostCoord> PickSecondPoint(const std::string& prompt, const HostCoord& from) = 0;
  // A place for `preview`, shown following the cursor.
  virtual std::optional<HostCoord> PickPlace(const std::string& prompt, const HostObject& preview) = 0;
  // Drawing indices of the picked objects, of the given types (empty: any).
  virtual std::optional<std::vector<int>> PickObjects(const std::string& prompt, const HostEnumSet& types,
                                                      PickCount count) = 0;
};

// A queue of prepared answers. An answer is a point, a list of drawing
// indices, or a cancel; an empty queue answers cancel. A point asked for
// objects, or objects asked for a point, is an error (HostError), as it
// means the script and the operation disagree.
class ScriptedPickProvider : public PickProvider {
 public:
  struct Cancel {};
  using Answer = std::variant<Cancel, HostCoord, std::vector<int>>;

  void Push(Answer answer) { answers_.push_back(std::move(answer)); }
  void PushCancel() { answers_.emplace_back(Cancel{}); }
  int Pending() const { return static_cast<int>(answers_.size()); }
  // Prompts asked so far, in order.
  const std::vector<std::string>& Prompts() const { return prompts_; }

  std::optional<HostCoord> PickPoint(const std::string& prompt) override;
  std::optional<HostCoord> PickSecondPoint(const std::string& prompt, const HostCoord& from) override;
  std::optional<HostCoord> PickPlace(const std::string& prompt, const HostObject& preview) override;
  std::optional<std::vector<int>> PickObjects(const std::string& prompt, const HostEnumSet& types,
                                              PickCount count) override;

 private:
  std::optional<HostCoord> NextPoint(const std::string& prompt);
  std::deque<Answer> answers_;
  std::vector<std::string> prompts_;
};

// The picked objects of HostApp::PickObjects, with their drawing indices.
class HostCollection {
 public:
  void Add(int index, HostObject object) {
    indices_.push_back(index);
    objects_.push_back(std::move(object));
  }
  int Count() const { return static_cast<int>(indices_.size()); }
  // 0-based; throw HostError when i is out of range.
  const HostObject& Item(int i) const;
  int ItemIndex(int i) const;
  void Clear() {
    indices_.clear();
    objects_.clear();
  }

 private:
  std::vector<int> indices_;
  std::vector<HostObject> objects_;
};

}  // namespace kroki::host
