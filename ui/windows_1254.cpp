#include "ui/windows_1254.h"

#include "engine/windows_1254.h"

std::optional<std::string> windows_1254_bytes(const QString& text) {
  return zelvo::windows_1254_bytes(text.toStdString());
}

QValidator::State Windows1254Validator::validate(QString& input, int&) const {
  return windows_1254_bytes(input) ? Acceptable : Invalid;
}
