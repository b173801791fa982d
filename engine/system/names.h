// What the system allows of a file's name.
#pragma once

#include <string_view>

namespace zelvo {

// Whether a name (without its folder) is short enough for the system's
// folders to take.
bool name_fits(std::string_view name);

}  // namespace zelvo
