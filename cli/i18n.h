// The command line's messages in the user's language: English in the
// source, translated through gettext (po/, installed under share/locale).
#pragma once

#include <libintl.h>

#include <string>

namespace zelvo::cli {

inline constexpr char kTextDomain[] = "zelvo-encode";

// Takes the locale from the environment and finds the catalogue beside
// the program (PREFIX/bin/../share/locale), so that the build tree and any
// install prefix work alike.
void start_translations();

inline const char* _(const char* text) {
  return ::dgettext(kTextDomain, text);
}

// The form for `count`, from the same catalogue.
inline const char* n_(const char* singular, const char* plural, unsigned long count) {
  return ::dngettext(kTextDomain, singular, plural, count);
}

// printf into a std::string, for translated patterns.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

}  // namespace zelvo::cli
