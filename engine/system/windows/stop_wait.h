// How a wait for input on Windows learns of a stop: the console's handler
// runs on a thread of its own and sets this event, which every wait
// watches beside what it waits for.
#pragma once

#include <windows.h>

namespace zelvo {

// Set once a stop is asked; null before requests are taken.
HANDLE stop_event();

}  // namespace zelvo
