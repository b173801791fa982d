#include "ui/windows_1254.h"

#include "engine/secrets.h"
#include "engine/windows_1254.h"

std::optional<std::string> windows_1254_bytes(const QString& text) {
  // The boxes hold passwords: the UTF-8 copy goes as soon as it is used.
  std::string utf8 = text.toStdString();
  std::optional<std::string> bytes;
  try {
    bytes = zelvo::windows_1254_bytes(utf8);
  } catch (const zelvo::CodePageUnavailable&) {
  }
  zelvo::wipe(utf8);
  return bytes;
}

QValidator::State Windows1254Validator::validate(QString& input, int&) const {
  std::optional<std::string> bytes = windows_1254_bytes(input);
  if (!bytes) return Invalid;
  zelvo::wipe(*bytes);
  return Acceptable;
}
