#include "engine/system/stop_requests.h"

#include <windows.h>

#include <mutex>
#include <vector>

#include "engine/system/windows/stop_wait.h"

namespace zelvo {
namespace {

std::atomic<bool> stop_requested_flag{false};
std::mutex readers_guard;
std::vector<HANDLE> readers;  // the threads in a read that may wait

// Cancels the reads until none is left: one that was about to begin when
// the flag was set is cancelled as soon as it has.
void cancel_reads() {
  for (;;) {
    {
      const std::lock_guard lock(readers_guard);
      if (readers.empty()) return;
      for (const HANDLE thread : readers) ::CancelSynchronousIo(thread);
    }
    ::Sleep(1);
  }
}

BOOL WINAPI on_console_event(DWORD event) {
  stop_requested_flag.store(true);
  cancel_reads();
  // Windows ends the process as soon as a closed console's handler
  // returns: it waits instead, while the pass finishes its block, removes
  // its temporary file and ends the program itself.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    ::Sleep(INFINITE);
  }
  return TRUE;  // Ctrl-C and Ctrl-Break: the program goes on to its end
}

}  // namespace

void read_begins() {
  HANDLE thread = nullptr;
  ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &thread, 0,
                    FALSE, DUPLICATE_SAME_ACCESS);
  const std::lock_guard lock(readers_guard);
  readers.push_back(thread);
}

void read_ends() {
  const DWORD me = ::GetCurrentThreadId();
  const std::lock_guard lock(readers_guard);
  for (auto at = readers.begin(); at != readers.end(); ++at) {
    if (::GetThreadId(*at) == me) {
      ::CloseHandle(*at);
      readers.erase(at);
      return;
    }
  }
}

const std::atomic<bool>& stop_on_interrupts() {
  ::SetConsoleCtrlHandler(on_console_event, TRUE);
  return stop_requested_flag;
}

const std::atomic<bool>& stop_requested() {
  return stop_requested_flag;
}

// What Windows gives a console program that Ctrl-C ends.
int stopped_exit_status() {
  return static_cast<int>(STATUS_CONTROL_C_EXIT);
}

// A reader that went away is a failed write on Windows, not a request.
bool stopped_by_closed_reader() {
  return false;
}

}  // namespace zelvo
