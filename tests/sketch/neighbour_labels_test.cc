#include "sketch/neighbour_labels.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "sheets/sheet_layers.h"
#include "sketch_fixture.h"

namespace kroki::sketch {
namespace {

using host::HostObject;
using testing::Box;

using NeighbourLabelsTest = testing::SketchTest;

TEST_F(NeighbourLabelsTest, LabelsEveryOtherSheetAtItsCentroidAndRemovesAllOutlines) {
  const int layer = host_.Layers().AddLayer(sheets::kSheetLayer, 3);
  const auto outline = [&](const std::string& name, const std::string& key, double y) {
    HostObject o = host_.MakePolylineObject(name, 1, layer, 0, 5.0, Box(0, y, 20, 20));
    o.SetGisKey(key);
    host_.AddObject(o);
    return o;
  };
  outline("105/1", "105_2", 0);
  const HostObject own = outline("105/4", "105_3", 20);
  outline("105/7", "105_4", 40);
  outline("105/9", "105_5", 60);
  app::Workspace& ws = Open();
  LabelNeighbourSheets(ws, own, "105", 0.5, 4.5);

  EXPECT_TRUE(ObjectsOn(sheets::kSheetLayer, host::kTypePolyline).empty());
  std::map<std::string, HostObject> labels;
  for (const HostObject& text : ObjectsOn(sheets::kSheetLayer, host::kTypeText)) labels[text.TextValue()] = text;
  ASSERT_EQ(labels.size(), 3u);
  const std::map<std::string, std::pair<std::string, double>> expected = {
      {"KROKİ 2", {"105_2", 0}}, {"KROKİ 4", {"105_4", 40}}, {"KROKİ 5", {"105_5", 60}}};
  for (const auto& [text, where] : expected) {
    ASSERT_TRUE(labels.count(text)) << text;
    const HostObject& label = labels.at(text);
    EXPECT_EQ(label.GisKey(), where.first);
    EXPECT_EQ(label.Tag(), "KROKI");
    EXPECT_EQ(label.Justification(), "M");
    EXPECT_DOUBLE_EQ(label.TextHeight(), 4.5);
    EXPECT_DOUBLE_EQ(label.TextAngle(), 0.5);
    EXPECT_NEAR(label.Point1().X(), testing::kX + 10, 1e-6);
    EXPECT_NEAR(label.Point1().Y(), testing::kY + where.second + 10, 1e-6);
  }
  EXPECT_TRUE(ui_.Errors().empty());
}

}  // namespace
}  // namespace kroki::sketch
