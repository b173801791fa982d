#include "engine/system/private_memory.h"

#include <windows.h>

namespace zelvo {
namespace {

// A crash ends the process at once: Windows Error Reporting, which would
// write a dump of its memory (the key with it) or show a dialog, is never
// reached.
LONG WINAPI end_at_once(EXCEPTION_POINTERS* exception) {
  ::TerminateProcess(::GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void wipe_bytes(void* bytes, std::size_t size) {
  ::SecureZeroMemory(bytes, size);
}

// Other processes of the same user may read this one's memory on Windows
// (as a debugger does); what is kept out is the dump of a crash.
void keep_memory_private() {
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  ::SetUnhandledExceptionFilter(end_at_once);
}

}  // namespace zelvo
