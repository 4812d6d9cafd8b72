// kroki-gui [DRAWING]: the desktop host application.
#include <QApplication>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include "cadhost/cad_host.h"
#include "cadhost/render/gui_application.h"
#include "host/process_memory.h"
#include "hostapp/drawing_view.h"
#include "hostapp/main_window.h"
#include "hostapp/translations.h"

int main(int argc, char** argv) {
  kroki::host::KeepFreedMemory();
  QApplication application(argc, argv);
  kroki::cadhost::render::KeepCNumbers();
  // Both names must be set before MainWindow is built, since its menus read a default-constructed
  // QSettings, which finds its storage by them.
  QApplication::setOrganizationName("kroki");
  QApplication::setApplicationName("kroki-gui");

  kroki::hostapp::LoadQtTranslations(application);

  QCommandLineParser parser;
  parser.setApplicationDescription("Kroki: the drawing, its layers and the sketch tool.");
  parser.addHelpOption();
  parser.addPositionalArgument("drawing", "A drawing to open (.ncz or .dxf).", "[DRAWING]");
  QCommandLineOption tool({"t", "tool"}, "Open the sketch tool window at start.");
  QCommandLineOption screenshot("screenshot", "Save a picture of the screen to FILE after a moment, then quit.",
                                "FILE");
  QCommandLineOption delay("delay", "Milliseconds to wait before the screenshot (default 1500).", "MS", "1500");
  QCommandLineOption zoom("zoom", "Zoom in by FACTOR about the drawing's centre after opening it.", "FACTOR");
  QCommandLineOption dark("dark", "Show the drawing on a dark ground.");
  parser.addOptions({tool, screenshot, delay, zoom, dark});
  parser.process(application);

  // Declared before the window so that it is destroyed after it: the window's destructor still
  // unsubscribes from the host.
  kroki::cadhost::CadHost host;
  kroki::hostapp::MainWindow window(host, kroki::hostapp::MainWindow::DefaultToolLibraryPath());
  // Without the option the ground stays as the window's constructor read it from the settings. Set
  // on the view directly, it bypasses the menu action and is not stored.
  if (parser.isSet(dark)) window.View()->SetDarkBackground(true);
  window.resize(1400, 900);
  window.show();
  const QStringList drawings = parser.positionalArguments();
  if (!drawings.isEmpty()) window.OpenDrawingFile(drawings.front());
  if (parser.isSet(zoom)) {
    const double factor = parser.value(zoom).toDouble();
    // A zero delay runs this once the event loop has started. Text that is no number converts to
    // 0.0 and is skipped by the test above.
    if (factor > 0.0) QTimer::singleShot(0, &window, [&window, factor] { window.View()->ZoomBy(factor); });
  }
  if (parser.isSet(tool)) QTimer::singleShot(0, &window, [&window] { window.OpenTool(); });
  if (parser.isSet(screenshot)) {
    const QString file = parser.value(screenshot);
    // The file name is captured by value, as this block has ended by the time the timer fires.
    QTimer::singleShot(parser.value(delay).toInt(), &window, [&window, file] {
      QScreen* screen = QGuiApplication::primaryScreen();
      // Window 0 means the whole screen. Where the platform gives no such picture the pixmap is
      // null, and the window draws itself instead.
      QPixmap picture = screen ? screen->grabWindow(0) : window.grab();
      if (picture.isNull()) picture = window.grab();
      picture.save(file);
      window.close();
      QCoreApplication::quit();
    });
  }
  return QApplication::exec();
}
