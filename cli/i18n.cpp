/*
 * Points gettext at the program's message catalogue and formats translated patterns into strings.
 */
#include "cli/i18n.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace zelvo::cli {

void start_translations() {
  std::setlocale(LC_ALL, "");
  std::error_code error;
  // With the program at /opt/x/bin/p this looks in /opt/x/share/locale; when the link cannot be
  // read or that is no folder, gettext's default place stays in use.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path beside = program.parent_path().parent_path() / "share" / "locale";
  if (!error && std::filesystem::is_directory(beside, error)) {
    ::bindtextdomain(kTextDomain, beside.c_str());
  }
  ::bind_textdomain_codeset(kTextDomain, "UTF-8");
}

std::string format(const char* pattern, ...) {
  va_list arguments;
  va_start(arguments, pattern);
  va_list again;
  // vsnprintf uses up its list, and it runs twice: once to measure, once to write.
  va_copy(again, arguments);
  const int length = std::vsnprintf(nullptr, 0, pattern, arguments);
  va_end(arguments);
  // A negative length is an error and gives an empty string.
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  std::vsnprintf(text.data(), text.size() + 1, pattern, again);
  va_end(again);
  return text;
}

}  // namespace zelvo::cli
