/*
 * Checks how LabelNeighbourSheets replaces the sheet outlines of a block by one "KROKİ n" text for
 * each neighbouring sheet. Both tests draw outline polylines with GIS keys on the sheet layer,
 * open the workspace, call the function for their own sheet and read the texts back from that same
 * layer. The first looks at content, position and the removal of the outlines, the second at how a
 * label gives way to a parcel number standing inside the neighbour.
 */
#include "sketch/neighbour_labels.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "sheets/sheet_layers.h"
#include "sketch/sketch_names.h"
#include "sketch_fixture.h"

namespace kroki::sketch {
namespace {

using host::HostObject;
using testing::At;
using testing::Box;

using NeighbourLabelsTest = testing::SketchTest;

TEST_F(NeighbourLabelsTest, LabelsEveryOtherSheetAtItsCentroidAndRemovesAllOutlines) {
  const int layer = host_.Layers().AddLayer(sheets::kSheetLayer, 3);
  // Name and key carry different numbers: the outline named 105/7 has the key 105_4 and has to
  // come out as KROKİ 4, so the label is seen to follow the key and not the name.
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

  // The own sheet's outline goes too, although it gets no label: four outlines go in and three
  // texts come out.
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
    // A 20 by 20 box has its centroid 10 from its corner on both axes, so the sheet drawn at Y 40
    // has its label at 50.
    EXPECT_NEAR(label.Point1().X(), testing::kX + 10, 1e-6);
    EXPECT_NEAR(label.Point1().Y(), testing::kY + where.second + 10, 1e-6);
  }
  EXPECT_TRUE(ui_.Errors().empty());
}

// The label "KROKİ n" of a neighbouring sheet stands at the sheet's
// centroid; on a sheet of one parcel that is where the parcel's number
// stands, and the label moves off it, within the neighbouring sheet.
struct NeighbourLabelCase {
  const char* name;
  double number_x, number_y;  // the neighbour parcel's number
  bool moves;
};

void PrintTo(const NeighbourLabelCase& c, std::ostream* out) { *out << c.name; }

class NeighbourSheetLabelTest : public testing::SketchTest, public ::testing::WithParamInterface<NeighbourLabelCase> {};

TEST_P(NeighbourSheetLabelTest, StandsOffTheTextsOfTheNeighbouringSheet) {
  const NeighbourLabelCase& c = GetParam();
  const int sheets = host_.Layers().AddLayer(sheets::kSheetLayer, 3);
  HostObject own = host_.MakePolylineObject("105_1", 1, sheets, 0, 0, Box(0, 0, 40, 40));
  own.SetGisKey("105_1");
  host_.AddObject(own);
  HostObject neighbour = host_.MakePolylineObject("105_2", 1, sheets, 0, 0, Box(0, 40, 40, 40));
  neighbour.SetGisKey("105_2");
  host_.AddObject(neighbour);
  const HostObject number =
      host_.MakeTextObject(At(c.number_x, c.number_y), "8", 0, 1, 2.5, 0.0, "M", Layer(kParcelNoLayer));
  host_.AddObject(number);
  app::Workspace& ws = Open();
  LabelNeighbourSheets(ws, own, "105", 0.0, 4.5);

  std::vector<HostObject> labels;
  for (const HostObject& text : ObjectsOn(sheets::kSheetLayer, host::kTypeText)) {
    if (text.Tag() == tag::kNeighbourSheet) labels.push_back(text);
  }
  ASSERT_EQ(labels.size(), 1u);
  const HostObject& label = labels.front();
  EXPECT_EQ(label.TextValue(), "KROKİ 2");
  EXPECT_FALSE(label.Extent().Intersects(number.Extent())) << "the label covers the parcel number";
  // A label that stayed has its Point1 at the neighbour's centroid, (0 + 40/2, 40 + 40/2) = (20,
  // 60). A number at (5, 45) leaves that place free.
  EXPECT_EQ(!label.Point1().SameAs(At(20, 60)), c.moves);
  const host::HostPolyline area = Box(0, 40, 40, 40);
  // Two opposite corners are enough, since the label is written at angle 0.0 and the sheet is a
  // box parallel to the axes.
  const host::HostWorldType window = label.Extent();
  for (const host::HostCoord& corner : {window.LowerCorner(), window.UpperCorner()}) {
    EXPECT_TRUE(area.ContainsPoint(corner)) << "the label left its sheet";
  }
}

INSTANTIATE_TEST_SUITE_P(Sheets, NeighbourSheetLabelTest,
                         ::testing::Values(NeighbourLabelCase{"number_at_the_centroid", 20, 60, true},
                                           NeighbourLabelCase{"number_elsewhere", 5, 45, false}),
                         [](const ::testing::TestParamInfo<NeighbourLabelCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kroki::sketch
