// The stop requests of engine/system/stop_requests.h as POSIX signals:
// for the programs that pick their own signals or watch for a stop in an
// event loop.
#pragma once

#include <atomic>
#include <initializer_list>

#include "engine/system/stop_requests.h"

namespace zelvo {

// Installs the handlers, without restarting the calls they break (so that a
// wait for input ends too), and gives the flag they set for the pass.
const std::atomic<bool>& stop_on_signals(std::initializer_list<int> which);

// The first signal that asked to stop; 0 while none has.
int stop_signal();

// Readable once a stop is asked, for an event loop to watch; -1 before
// stop_on_signals.
int stop_notice_fd();

// Waits until `fd` is ready for `events` (POLLIN, POLLOUT), or throws
// PassInterrupted once `interrupted` is set. A signal that lands just
// before a blocking read or write would otherwise go unnoticed until
// the call returns, which may be never.
void wait_ready(int fd, short events, const std::atomic<bool>* interrupted);

}  // namespace zelvo
