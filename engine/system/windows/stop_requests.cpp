#include "engine/system/stop_requests.h"

#include <windows.h>

#include "engine/system/windows/stop_wait.h"

namespace zelvo {
namespace {

std::atomic<bool> stop_requested_flag{false};
HANDLE stopped = nullptr;

BOOL WINAPI on_console_event(DWORD event) {
  stop_requested_flag.store(true);
  ::SetEvent(stopped);
  // Windows ends the process as soon as a closed console's handler
  // returns: it waits instead, while the pass finishes its block, removes
  // its temporary file and ends the program itself.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    ::Sleep(INFINITE);
  }
  return TRUE;  // Ctrl-C and Ctrl-Break: the program goes on to its end
}

}  // namespace

HANDLE stop_event() {
  return stopped;
}

const std::atomic<bool>& stop_on_interrupts() {
  if (!stopped) stopped = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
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
