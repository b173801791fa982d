// The processors and threads of the process, as its system sees them.
#pragma once

namespace zelvo {

// How many processors this process may run on (its affinity, as taskset
// or a container sets it), not how many the machine has.
int usable_cores();

// Names the calling thread, as the system's tools (top, gdb, a debugger)
// show it.
void name_this_thread(const char* name);

}  // namespace zelvo
