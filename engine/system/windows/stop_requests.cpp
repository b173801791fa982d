#include "engine/system/stop_requests.h"

#include <windows.h>

#include "engine/system/windows/stop_wait.h"

namespace zelvo {
namespace {

std::atomic<bool> stop_requested_flag{false};
HANDLE stopped = nullptr;

}  // namespace

BOOL WINAPI on_console_event(DWORD event) {
  // A program that loads no user32 is told of every user's logoff, and
  // is not told whose: a run in its own session ends with the session
  // (its console closes), and one that a scheduler or a service started
  // must not stop because someone else logs off. Taken, as services take
  // it, and let be.
  if (event == CTRL_LOGOFF_EVENT) return TRUE;
  stop_requested_flag.store(true);
  ::SetEvent(stopped);
  // Windows ends the process as soon as a closed console's handler
  // returns, and at the latest some 5 seconds after the close (20 at a
  // shutdown): it waits instead, while the pass ends its block's write,
  // removes its temporary file before anything else (messages to a
  // console that is going away come after) and ends the program itself.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_SHUTDOWN_EVENT) ::Sleep(INFINITE);
  return TRUE;  // Ctrl-C and Ctrl-Break: the program goes on to its end
}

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
