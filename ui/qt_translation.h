// Qt's own texts (the standard buttons, the file dialog) in the user's
// language; the program's own texts are Turkish whatever it is.
#pragma once

#include <QLocale>

class QCoreApplication;

// Installs Qt's translation for the locale from Qt's translations folder;
// false (and Qt's English) when there is none.
bool install_qt_translation(QCoreApplication& application,
                            const QLocale& locale = QLocale::system());
