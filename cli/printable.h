// File names as the terminal should see them: a name may hold any byte but
// "/" and NUL, and raw control bytes would move the cursor, clear the
// screen or fake a line of output.
#pragma once

#include <string>
#include <string_view>

namespace zelvo::cli {

// The text with each control byte written as a C escape (\n, \t, \x1b...)
// and a backslash doubled; every other byte (UTF-8 included) as it is.
std::string printable(std::string_view text);

}  // namespace zelvo::cli
