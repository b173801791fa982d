#include "ui/settings_kept_nowhere.h"

#include <QSettings>

void keep_settings_nowhere() {
  // The file dialog's QSettings(UserScope, "QtProject") takes the default
  // format's paths, user and system. Under /dev/null no file can be: a
  // read finds nothing, and a write fails before anything is created
  // there or in the user's home (no folder, lock or temporary file).
  for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
    for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
      QSettings::setPath(format, scope, QStringLiteral("/dev/null"));
    }
  }
}
