/*
 * Makes a path absolute by asking Windows for the size, then the text; when either call fails, the
 * path comes back unchanged.
 */
#include "engine/system/absolute_path.h"

#include <windows.h>

#include "engine/system/windows/wide_names.h"

namespace zelvo {

std::string absolute_path(const std::string& path) {
  const std::wstring relative = wide(path);
  const DWORD needed = ::GetFullPathNameW(relative.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring whole(needed, L'\0');
  const DWORD length = ::GetFullPathNameW(relative.c_str(), needed, whole.data(), nullptr);
  // The first count includes the NUL, this one does not: 5, then 4 for C:\a.
  if (length == 0 || length >= needed) return path;
  whole.resize(length);
  return narrow(whole);
}

}  // namespace zelvo
