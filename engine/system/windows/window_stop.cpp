#include "engine/system/window_stop.h"

#include <windows.h>

#include "engine/system/windows/stop_wait.h"

namespace zelvo {

void request_stop() {
  // As Ctrl-C: the flag and the event that waits watch, and no wait here.
  on_console_event(CTRL_C_EVENT);
}

}  // namespace zelvo
