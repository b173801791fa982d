// Keeping the password out of what outlives its use: freed memory, core
// dumps, and other processes of the same user reading this one's memory.
#pragma once

#include <span>
#include <string>

namespace zelvo {

// Overwrites a secret before its memory is given back; the compiler may
// not leave this out.
void wipe(std::string& secret);
void wipe(std::span<std::byte> secret);

// No core dump is written and no process of the same user may read this
// one's memory (ptrace, /proc/PID/mem). Call at start-up.
void keep_memory_private();

}  // namespace zelvo
