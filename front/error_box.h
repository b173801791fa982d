// How an error that escapes an event handler is shown: its text and the
// title of its box.
#pragma once

#include <string>
#include <string_view>

namespace zelvo {

// The message, with a full stop added unless it is empty or already ends
// in a character whose code is at most that of the full stop.
std::string error_box_text(std::string_view message);

// The program file's name without its folder and without everything from
// its first full stop on, every letter after the first in lower case
// (ASCII letters: the program's own name is ASCII).
std::string application_title(std::string_view program_path);

}  // namespace zelvo
