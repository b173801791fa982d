// The command line's messages in the user's language: English in the
// source, translated from po/tr.po (through gettext on POSIX; on Windows
// from the catalogue compiled into the program).
#pragma once

#include <string>

namespace zelvo::cli {

inline constexpr char kTextDomain[] = "zelvo-encode";

// Takes the user's language: the locale's on POSIX (its catalogue found
// beside the program, PREFIX/bin/../share/locale, so that the build tree
// and any install prefix work alike), the user interface's on Windows.
void start_translations();

const char* _(const char* text);

// The form for `count`, from the same catalogue.
const char* n_(const char* singular, const char* plural, unsigned long count);

// Whether an answer to a question means yes in the user's language: "y",
// "yes"; "e", "evet" in Turkish.
bool means_yes(const std::string& answer);

// printf into a std::string, for translated patterns.
std::string format(const char* pattern, ...) __attribute__((format(gnu_printf, 1, 2)));

}  // namespace zelvo::cli
