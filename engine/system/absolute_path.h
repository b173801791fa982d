// A path as the user gave it, made absolute against the working folder.
#pragma once

#include <string>

namespace zelvo {

// The path itself when it is absolute, or when the working folder cannot
// be had.
std::string absolute_path(const std::string& path);

}  // namespace zelvo
