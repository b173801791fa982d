// Windows' error codes in the seams' vocabulary (engine/system/system_error.h).
#pragma once

#include <windows.h>

namespace zelvo {

// The negative system error of a Windows code.
int system_error(DWORD code);

// A call that the system or the file system cannot do at all, said in any
// of Windows' ways (wine has no such call: ERROR_CALL_NOT_IMPLEMENTED), is
// EOPNOTSUPP, the one way shared code tests; any other code as
// system_error gives it.
int unsupported_folded(DWORD code);

// The same for the calling thread's last error.
inline int last_system_error() {
  return system_error(::GetLastError());
}

}  // namespace zelvo
