/*
 * Counts the processors the process may use, and names the calling thread where the system can.
 */
#include "engine/system/threads.h"

#include <windows.h>

#include <bit>
#include <string>
#include <thread>

#include "engine/system/windows/wide_names.h"

namespace zelvo {

int usable_cores() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  // A process with threads in several processor groups gets a zero mask, which counts nothing, so
  // the library's figure serves instead.
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0) {
    return std::popcount(static_cast<unsigned long long>(process));
  }
  // May be 0 when the library cannot tell.
  return static_cast<int>(std::thread::hardware_concurrency());
}

// SetThreadDescription came with Windows 10: looked up, not linked to.
void name_this_thread(const char* name) {
  using Describe = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  const auto describe = kernel ? reinterpret_cast<Describe>(reinterpret_cast<void*>(
                                     ::GetProcAddress(kernel, "SetThreadDescription")))
                               : nullptr;
  // Without the function the thread simply stays unnamed.
  if (describe) describe(::GetCurrentThread(), wide(name).c_str());
}

}  // namespace zelvo
