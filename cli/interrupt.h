// Ctrl-C and SIGTERM ask the running pass to stop at its next block.
#pragma once

#include <atomic>

namespace zelvo::cli {

// Installs the handlers (without restarting the calls they break, so that
// a wait for input ends too) and gives the flag they set.
const std::atomic<bool>& stop_on_interrupt();

}  // namespace zelvo::cli
