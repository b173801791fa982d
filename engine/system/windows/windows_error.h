// Windows' error codes in the seams' vocabulary (engine/system/system_error.h).
#pragma once

#include <windows.h>

namespace zelvo {

// The negative system error of a Windows code.
int system_error(DWORD code);

// The same for the calling thread's last error.
inline int last_system_error() {
  return system_error(::GetLastError());
}

}  // namespace zelvo
