/*
 * Loads Qt's German catalogue and installs its translator only when the load succeeded.
 */
#include "toolkit/german_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace korvane {

bool InstallGermanTranslation(QCoreApplication& app) {
  auto* translator = new QTranslator(&app);  // the application owns it
  if (!translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // Deleting it also takes it off the application's list of children, so nothing is left behind.
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  return true;
}

}  // namespace korvane
