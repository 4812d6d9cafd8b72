// HostEnumSet: a small set of integers (layer indices, type codes).
#pragma once

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace kroki::host {

// An empty set passed to a scan means "every layer" or "every type"; a
// member −1 (the index of a missing layer) matches nothing. Members keep
// their order of addition; adding a member twice keeps one.
class HostEnumSet {
 public:
  HostEnumSet() = default;
  HostEnumSet(std::initializer_list<int> items) {
    for (int i : items) Add(i);
  }

  void Clear() { items_.clear(); }
  void Add(int item) {
    if (!Contains(item)) items_.push_back(item);
  }
  int Count() const { return static_cast<int>(items_.size()); }
  // 0-based; throws HostError when i is out of range.
  int Item(int i) const;
  bool Contains(int item) const { return std::find(items_.begin(), items_.end(), item) != items_.end(); }
  bool Empty() const { return items_.empty(); }
  // The members as handed to a scan.
  const std::vector<int>& AsVariant() const { return items_; }
  // True when a scan with this set takes value: the set is empty (all) or
  // holds the value.
  bool Matches(int value) const { return items_.empty() || Contains(value); }

  friend bool operator==(const HostEnumSet&, const HostEnumSet&) = default;

 private:
  std::vector<int> items_;
};

}  // namespace kroki::host
