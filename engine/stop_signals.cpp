/*
 * Turns chosen signals into a flag to poll and a pipe that becomes readable, so that a loop or a
 * blocked poll can end in order.
 */
#include "engine/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace zelvo {
namespace {

std::atomic<bool> stop_requested_flag{false};
std::atomic<int> first_signal{0};
int notice[2] = {-1, -1};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "set from a signal handler");

extern "C" void on_stop_signal(int signal) {
  const int saved = errno;
  int none = 0;
  // Only the first signal replaces the 0: SIGINT followed by SIGTERM leaves SIGINT.
  first_signal.compare_exchange_strong(none, signal);
  stop_requested_flag.store(true);
  // The pipe is non-blocking, so a full one drops the byte instead of hanging the handler.
  if (notice[1] >= 0) (void)!::write(notice[1], "s", 1);
  errno = saved;
}

}  // namespace

const std::atomic<bool>& stop_on_signals(std::initializer_list<int> which) {
  if (notice[0] < 0 && ::pipe2(notice, O_NONBLOCK | O_CLOEXEC) != 0) notice[0] = notice[1] = -1;
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  for (const int signal : which) sigaddset(&action.sa_mask, signal);
  // Without SA_RESTART a blocked read fails with EINTR, which lets its caller look at the flag.
  action.sa_flags = 0;
  for (const int signal : which) sigaction(signal, &action, nullptr);
  return stop_requested_flag;
}

const std::atomic<bool>& stop_requested() {
  return stop_requested_flag;
}

int stop_signal() {
  return first_signal.load();
}

int stop_notice_fd() {
  return notice[0];
}

}  // namespace zelvo
