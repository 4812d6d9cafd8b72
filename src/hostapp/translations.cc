/*
 * Loads Qt's Turkish texts and installs them only when found.
 */
#include "hostapp/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kroki::hostapp {

bool LoadQtTranslations(QCoreApplication& application) {
  auto* translator = new QTranslator(&application);
  if (!translator->load(QLocale(QLocale::Turkish, QLocale::Turkey), "qtbase", "_",
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // As a child of the application, the unused translator would otherwise stay until the
    // application ends.
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  return true;
}

}  // namespace kroki::hostapp
