#include "cadhost/render/gui_application.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMessageLogContext>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <clocale>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "cadhost/render/pdf_font.h"
#include "host/errors.h"
#include "host/text_metrics.h"

namespace kroki::cadhost::render {
namespace {

QtMessageHandler qt_default_handler = nullptr;

// Qt's own diagnostics (QPainter::begin, QStandardPaths about
// XDG_RUNTIME_DIR, font warnings) are not the program's errors: a failure
// that matters reaches the caller as an exception with its own message.
// Only a fatal message, after which Qt ends the process, is passed on.
void QuietQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg && qt_default_handler != nullptr) qt_default_handler(type, context, message);
}

}  // namespace

void EnsureGuiApplication() {
  QCoreApplication* existing = QCoreApplication::instance();
  if (existing != nullptr) {
    if (qobject_cast<QGuiApplication*>(existing) == nullptr) {
      throw host::HostError("cannot paint text: the program runs a QCoreApplication, and Qt needs a QGuiApplication");
    }
    return;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Before the application exists, so that what it says while starting is
  // quiet too.
  if (qt_default_handler == nullptr) qt_default_handler = qInstallMessageHandler(QuietQtMessages);
  // QGuiApplication keeps references to argc and argv for its whole life,
  // so they live in statics. The application is never deleted: destroying
  // it among the static destructors at exit would tear down the font
  // database and platform plugin in an unknown order.
  static int argc = 1;
  static char program_name[] = "kroki";
  static char* argv[] = {program_name, nullptr};
  static QGuiApplication* const application = new QGuiApplication(argc, argv);
  (void)application;
  KeepCNumbers();
}

void KeepCNumbers() {
  // Qt's application object sets every category of the C library's locale
  // from the environment. Our own numbers go through locale-free helpers;
  // this keeps any other C library formatting (a library we call) on the
  // decimal point too. Qt formats with QLocale and does not look here.
  std::setlocale(LC_NUMERIC, "C");
}

std::string DrawingFontFamily() {
  EnsureGuiApplication();
  // Loaded once per process; a failure leaves it unset, so the next call
  // tries again and throws again.
  static const std::string family = [] {
    const char* path = host::DefaultFontPath();
    int id = QFontDatabase::addApplicationFont(QString::fromUtf8(path));
    QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) throw host::FileError(std::string("cannot load the drawing font ") + path);
    return families.front().toStdString();
  }();
  return family;
}

std::string PdfFontFamily() {
  static const std::string family = [] {
    const std::string drawing_family = DrawingFontFamily();
    std::ifstream in(host::DefaultFontPath(), std::ios::binary);
    const std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::optional<std::string> copy = FontWithoutControlValueProgram(font, "Kroki ");
    if (!copy) return drawing_family;
    const int id =
        QFontDatabase::addApplicationFontFromData(QByteArray(copy->data(), static_cast<qsizetype>(copy->size())));
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? drawing_family : families.front().toStdString();
  }();
  return family;
}

}  // namespace kroki::cadhost::render
