#include "ui/windows_1254.h"

#include "engine/secrets.h"
#include "front/code_page_check.h"

QValidator::State Windows1254Validator::validate(QString& input, int&) const {
  // The boxes hold passwords: the UTF-8 copy goes as soon as it is used.
  std::string utf8 = input.toStdString();
  const bool fits = zelvo::fits_password_box(utf8);
  zelvo::wipe(utf8);
  return fits ? Acceptable : Invalid;
}
