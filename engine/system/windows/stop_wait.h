// How a wait for input on Windows learns of a stop: the console's handler
// runs on a thread of its own and sets this event, which every wait
// watches beside what it waits for.
#pragma once

#include <windows.h>

namespace zelvo {

// Set once a stop is asked; null before requests are taken.
HANDLE stop_event();

// The console's handler, as stop_on_interrupts installs it: true for
// every event it takes.
BOOL WINAPI on_console_event(DWORD event);

}  // namespace zelvo
