#include "hostapp/view_image.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>

#include "view_fixture.h"

namespace kroki::hostapp {
namespace {

using testing::Application;
using testing::DrawSmallDrawing;

bool IsWhite(const QImage& image, int x, int y) { return image.pixelColor(x, y) == QColor(Qt::white); }

// Whether any pixel within `radius` of (x, y) is not white.
bool InkNear(const QImage& image, int x, int y, int radius = 1) {
  for (int dy = -radius; dy <= radius; ++dy) {
    for (int dx = -radius; dx <= radius; ++dx) {
      if (!IsWhite(image, x + dx, y + dy)) return true;
    }
  }
  return false;
}

int InkIn(const QImage& image, const QRect& area) {
  int ink = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) ink += IsWhite(image, x, y) ? 0 : 1;
  }
  return ink;
}

// 2 pixels a metre, the block X 1000-1100, Y 2000-2100 filling the middle
// 200 pixels of a 240 pixel square: screen x = 2 (Y - 2000) + 20,
// y = 220 - 2 (X - 1000).
ViewGeometry BlockView() { return ViewGeometry(host::HostCoord(1050.0, 2050.0), 2.0, 240, 240); }

TEST(ViewImage, DrawsObjectsWhereTheDrawingHasThemAndWhiteElsewhere) {
  Application();
  cadhost::CadHost host;
  DrawSmallDrawing(host);
  QImage image = PaintViewImage(host.Active(), BlockView());
  ASSERT_EQ(image.width(), 240);
  EXPECT_TRUE(InkNear(image, 20, 120)) << "block's west edge";
  EXPECT_TRUE(InkNear(image, 40, 180)) << "parcel's west edge";
  EXPECT_TRUE(InkNear(image, 180, 60)) << "line at Y 2080";
  EXPECT_TRUE(InkNear(image, 80, 90)) << "hole's west edge";
  EXPECT_FALSE(InkNear(image, 60, 170)) << "inside the parcel";
  EXPECT_FALSE(InkNear(image, 5, 5, 3)) << "outside the drawing";
  // The block is drawn in its layer's colour (1, red; antialiased towards
  // white at the line's edges).
  QColor edge(Qt::white);
  for (int x = 18; x <= 22; ++x) {
    QColor c = image.pixelColor(x, 120);
    if (c.green() < edge.green()) edge = c;
  }
  EXPECT_GT(edge.red(), 200);
  EXPECT_LT(edge.green(), 140);
  EXPECT_EQ(edge.green(), edge.blue());
}

TEST(ViewImage, LeavesOutLayersThatAreOff) {
  Application();
  cadhost::CadHost host;
  testing::SmallDrawing drawing = DrawSmallDrawing(host);
  host.Layers().LayerAt(drawing.parcel_layer).TurnOn(false);
  QImage image = PaintViewImage(host.Active(), BlockView());
  EXPECT_FALSE(InkNear(image, 40, 180));
  EXPECT_TRUE(InkNear(image, 20, 120));
}

TEST(ViewImage, OnADarkGroundColourSevenIsWhite) {
  Application();
  cadhost::CadHost host;
  DrawSmallDrawing(host);
  cadhost::render::PaintDetail detail = ScreenDetail();
  detail.dark_background = true;
  QImage image = PaintViewImage(host.Active(), BlockView(), 1.0, detail);
  EXPECT_EQ(image.pixelColor(5, 5), QColor(QRgb(kDarkBackground)));
  // The line at Y 2080 is on layer 0, colour 7: one pixel wide on the
  // boundary of two columns, each half lit.
  int light = 0;
  for (int x = 178; x <= 182; ++x)
    light += image.pixelColor(x, 60).lightness() - QColor(QRgb(kDarkBackground)).lightness();
  EXPECT_GT(light, 200);
}

TEST(ViewImage, LeavesOutTextsTooSmallToRead) {
  Application();
  cadhost::CadHost host;
  host.NewDocument();
  host.AddObject(host.MakeTextObject(host::HostCoord(0.0, 0.0), "ADA 101", 0, 0, 2.0, 0.0, "MC", 0));
  // At 1.2 pixels a metre the 2 m text is 2.4 pixels high: below 3.
  ViewGeometry far(host::HostCoord(0.0, 0.0), 1.2, 100, 100);
  QRect middle(30, 30, 40, 40);
  EXPECT_GT(InkIn(PaintViewImage(host.Active(), far, 1.0, cadhost::render::PaintDetail{}), middle), 0);
  EXPECT_EQ(InkIn(PaintViewImage(host.Active(), far), middle), 0);
  // Nearer, it is drawn.
  ViewGeometry near(host::HostCoord(0.0, 0.0), 4.0, 100, 100);
  EXPECT_GT(InkIn(PaintViewImage(host.Active(), near), middle), 0);
}

}  // namespace
}  // namespace kroki::hostapp
