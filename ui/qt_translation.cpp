/*
 * Loads and installs Qt's own translation.
 */
#include "ui/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool install_qt_translation(QCoreApplication& application, const QLocale& locale) {
  auto* translator = new QTranslator(&application);
  // For a Turkish locale this tries names such as qtbase_tr_TR, then qtbase_tr.
  if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // Otherwise the application, its parent, would keep it until exit.
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}
