// What the desktop application's tests share: the Qt application on the
// offscreen platform and a small drawing with known places.
#pragma once

#include <QApplication>
#include <QSettings>

#include <memory>
#include <string>

#include "cadhost/cad_host.h"
#include "host/coord.h"
#include "host/polyline.h"
#include "test_support.h"

namespace kroki::hostapp::testing {

// The one QApplication of the test program (made on first use).
inline QApplication& Application() {
  static int argc = 1;
  static char name[] = "hostapp_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* application = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window's settings (recent drawings, the dark ground) go to a
    // folder of the tests', not to the user's.
    static kroki::testing::TempDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(settings.Path().string()));
    return new QApplication(argc, argv);
  }();
  return *application;
}

inline host::HostPolyline Square(double x0, double y0, double side) {
  return host::HostPolyline({host::HostCoord(x0, y0), host::HostCoord(x0, y0 + side),
                             host::HostCoord(x0 + side, y0 + side), host::HostCoord(x0 + side, y0)},
                            true);
}

// Drawing indices of the small drawing below.
struct SmallDrawing {
  int block = 0;   // a 100 m square block, X 1000-1100, Y 2000-2100, with a hole
  int parcel = 0;  // a 20 m square parcel inside it, X 1010-1030, Y 2010-2030
  int line = 0;    // a line across the east part, Y 2080, X 1000-1100
  int point = 0;   // a point at X 1050, Y 2050
  int text = 0;    // a 2 m high text at X 1090, Y 2010
  int block_layer = 0;
  int parcel_layer = 0;
};

// Draws the small drawing into a new active document of host. The hole
// of the block is X 1060-1070, Y 2030-2040.
inline SmallDrawing DrawSmallDrawing(cadhost::CadHost& host) {
  host.NewDocument();
  SmallDrawing d;
  d.block_layer = host.Layers().AddLayer("ADA", 1);
  d.parcel_layer = host.Layers().AddLayer("PARSEL", 5);
  host::HostComplexPoly block;
  block.AddOuterRing(Square(1000.0, 2000.0, 100.0));
  block.AddHole(Square(1060.0, 2030.0, 10.0));
  host::HostObject area = host.MakePolylineObject("101", 1, d.block_layer, 0, 0.0, Square(1000.0, 2000.0, 100.0));
  d.block = host.MakeComplexObject(area, block);
  d.parcel = host.AddObject(host.MakePolylineObject("101/1", 1, d.parcel_layer, 0, 0.0, Square(1010.0, 2010.0, 20.0)));
  d.line =
      host.AddObject(host.MakeLineObject(host::HostCoord(1000.0, 2080.0), host::HostCoord(1100.0, 2080.0), 0, 0, 0.0));
  d.point = host.AddObject(host.MakePointObject(host::HostCoord(1050.0, 2050.0), "P1", "", 0));
  d.text = host.AddObject(host.MakeTextObject(host::HostCoord(1090.0, 2010.0), "101", 0, 0, 2.0, 0.0, "L", 0));
  return d;
}

}  // namespace kroki::hostapp::testing
