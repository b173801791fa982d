// What the system allows of a file's name.
#pragma once

#include <string>
#include <string_view>

namespace zelvo {

// Whether a name (without its folder) is short enough for the system's
// folders to take.
bool name_fits(std::string_view name);

// The path with its last name as the system opens it: Windows drops the
// spaces and dots that end it (not under \\?\, which takes a name as
// it is). Unchanged elsewhere.
std::string name_as_opened(const std::string& path);

}  // namespace zelvo
