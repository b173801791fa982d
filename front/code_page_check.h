// The password boxes hold only what the Turkish Windows code page can
// carry, so that a file encoded elsewhere with the same password decodes
// here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelvo {

// The code page's bytes of a box's UTF-8 text; nothing when a character
// is not in it, or when the system has no conversion to it at all.
std::optional<std::string> password_bytes(std::string_view utf8);

// Whether a box may hold the text: the check for a character typed or
// pasted. Nothing of the text is left behind.
bool fits_password_box(std::string_view utf8);

}  // namespace zelvo
