#include "cadhost/document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kroki::cadhost {
namespace {

using host::HostCoord;
using host::HostObject;
using host::HostWorldType;

HostObject Point(int layer, double x, double y, std::string name) {
  HostObject point;
  point.SetTypeCode(host::kTypePoint);
  point.SetLayer(layer);
  point.SetPoint1(HostCoord(x, y));
  point.SetName(std::move(name));
  return point;
}

HostObject Circle(int layer, double x, double y) {
  HostObject circle;
  circle.SetTypeCode(host::kTypeCircle);
  circle.SetLayer(layer);
  circle.SetPoint1(HostCoord(x, y));
  circle.SetRadius(2.0);
  return circle;
}

// What a window scan limited to layers finds: Query(window) less the
// objects on other layers.
std::vector<int> OnLayersInWindow(const Document& document, const HostWorldType& window,
                                  const std::vector<int>& layers) {
  std::vector<int> found = document.Query(window);
  std::erase_if(found, [&](int i) {
    return std::find(layers.begin(), layers.end(), document.Get(i).LayerIndex()) == layers.end();
  });
  return found;
}

// A query limited to layers that hold few objects skips the index while it
// has many objects still to take in (a check's million error circles), and
// finds what the index would.
TEST(DocumentTest, AWindowQueryOnFewLayersFindsWhatTheIndexFinds) {
  Document document;
  const int points = document.AddLayer("NOKTA", 1);
  const int errors = document.AddLayer("NOKTA_HATA", 2);
  for (int i = 0; i < 50; ++i) document.Add(Point(points, i * 3.0, i * 2.0, "P" + std::to_string(i)));
  const std::vector<HostWorldType> windows = {
      HostWorldType(HostCoord(10, 5), HostCoord(40, 30)),
      HostWorldType(HostCoord(-100, -100), HostCoord(-50, -50)),        // nothing there
      HostWorldType(HostCoord(29.99, 19.99), HostCoord(29.99, 19.99)),  // touching one point's box
      HostWorldType(),
  };
  const auto agree = [&](const char* when) {
    for (const HostWorldType& window : windows) {
      SCOPED_TRACE(when);
      EXPECT_EQ(document.Query(window, {points}), OnLayersInWindow(document, window, {points}));
      EXPECT_EQ(document.Query(window, {points, errors}), OnLayersInWindow(document, window, {points, errors}));
    }
  };
  agree("before the index was made");
  document.Query(windows[0]);  // makes the index
  agree("with the index up to date");
  for (int i = 0; i < 5000; ++i) document.Add(Circle(errors, (i % 100) * 0.5, (i / 100) * 0.5));
  document.Delete(3);
  agree("with many objects still to go into the index");
  HostObject moved = document.Get(10);
  moved.SetPoint1(HostCoord(1000, 1000));
  document.Replace(10, moved);
  agree("after a point moved");
}

// Objects live in slabs: many of them, with names long enough to be held
// apart, keep what they were given through additions, replacements and
// deletions (and give their memory back: the sanitizer build checks).
TEST(DocumentTest, ManyObjectsKeepTheirContents) {
  Document document;
  const int layer = document.AddLayer("NOKTA", 1);
  const auto name = [](int i) { return "a point name long enough for the heap " + std::to_string(i); };
  std::vector<int> indices;
  for (int i = 0; i < 40'000; ++i) indices.push_back(document.Add(Point(layer, i, -i, name(i))));
  for (int i = 0; i < 40'000; i += 7) document.Delete(indices[static_cast<std::size_t>(i)]);
  HostObject replaced = document.Get(indices[1]);
  replaced.SetName("replaced");
  document.Replace(indices[1], replaced);
  for (int i = 0; i < 40'000; ++i) {
    const int index = indices[static_cast<std::size_t>(i)];
    if (i % 7 == 0) {
      ASSERT_FALSE(document.Exists(index)) << i;
      continue;
    }
    ASSERT_EQ(document.Get(index).Name(), i == 1 ? "replaced" : name(i)) << i;
    ASSERT_EQ(document.Get(index).Point1(), HostCoord(i, -i)) << i;
  }
}

}  // namespace
}  // namespace kroki::cadhost
