// Keeping the process's memory to itself: what the system offers to clear
// a secret for certain, and to keep it out of dumps and other processes.
#pragma once

#include <cstddef>

namespace zelvo {

// Overwrites the bytes; the compiler may not leave this out.
void wipe_bytes(void* bytes, std::size_t size);

// No dump of the process is written with its memory, and no process of
// the same user may read it (ptrace, /proc/PID/mem). Call at start-up.
void keep_memory_private();

}  // namespace zelvo
