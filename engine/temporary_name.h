// The name an output is written under before it takes its place.
#pragma once

#include <string>
#include <string_view>

namespace zelvo {

inline constexpr std::string_view kTemporarySuffix = "zelvo";

// The destination's name + `tag` + "zelvo", or, where that would pass the
// longest name a folder takes, a shorter name made from the whole one, so
// that it is still the same for the same destination and tag. A tag makes
// another name when the first is taken by a file the pass did not make.
std::string temporary_path(const std::string& destination, std::string_view tag = {});

}  // namespace zelvo
