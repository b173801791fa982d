// A seam call's failed result (a negative system error) as the IoError the
// pass reports, about the path it was for.
#pragma once

#include <cstdint>
#include <string>

#include "engine/io_error.h"
#include "engine/system/file_system.h"

namespace zelvo {

// Throws the IoError of a seam call's failed result, about the path.
[[noreturn]] void fail(FileSystem& fs, std::intptr_t result, const std::string& path,
                       IoStep step = IoStep::unknown);
// A seam call's result (a count, or an open's file) when it did not fail.
template <typename Result>
Result checked(FileSystem& fs, Result result, const std::string& path,
               IoStep step = IoStep::unknown) {
  if (result < 0) fail(fs, result, path, step);
  return result;
}

// The folder that holds a path, by the path's text, byte for byte: "." for
// a bare name, the root or a drive's root as itself.
std::string folder_of(const std::string& path);

}  // namespace zelvo
