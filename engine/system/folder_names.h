// The names in a folder, as the system keeps them (bytes on POSIX, UTF-8
// carried for UTF-16 on Windows), for a window that finds a file again by
// the text it shows.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zelvo {

// Every name in the folder but "." and "..", in the system's order;
// nothing when the folder cannot be read.
std::optional<std::vector<std::string>> folder_names(const std::string& folder);

}  // namespace zelvo
