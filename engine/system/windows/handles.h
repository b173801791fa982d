// A seam's FileHandle as the Windows handle it carries, and the most that
// one read or write moves: helpers of the Windows side alone.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstddef>

#include "engine/system/file_system.h"

namespace zelvo {

inline HANDLE handle_of(FileHandle file) {
  return reinterpret_cast<HANDLE>(file);
}

// Each call moves no more than a DWORD says.
inline DWORD chunk(std::size_t size) {
  return static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
}

}  // namespace zelvo
