/*
 * Binds gettext to the message catalogue and wraps its lookups, which follow the locale that
 * start_translations sets, so it has to run first.
 */
#include <libintl.h>
#include <stdlib.h>

#include <clocale>
#include <filesystem>
#include <system_error>

#include "cli/i18n.h"

namespace zelvo::cli {

void start_translations() {
  std::setlocale(LC_ALL, "");
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // A program at /opt/x/bin/p looks in /opt/x/share/locale; if that is no folder, gettext keeps
  // its default.
  const std::filesystem::path beside = program.parent_path().parent_path() / "share" / "locale";
  if (!error && std::filesystem::is_directory(beside, error)) {
    ::bindtextdomain(kTextDomain, beside.c_str());
  }
  ::bind_textdomain_codeset(kTextDomain, "UTF-8");
}

const char* _(const char* text) {
  return ::dgettext(kTextDomain, text);
}

const char* n_(const char* singular, const char* plural, unsigned long count) {
  return ::dngettext(kTextDomain, singular, plural, count);
}

// The locale's own yes expression.
bool means_yes(const std::string& answer) {
  // rpmatch gives -1 for an answer it cannot place, which counts as no.
  return ::rpmatch(answer.c_str()) == 1;
}

}  // namespace zelvo::cli
