#include "engine/system/posix/stop_signals.h"
#include "engine/system/stop_requests.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "engine/system/pass_interrupted.h"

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
  first_signal.compare_exchange_strong(none, signal);
  stop_requested_flag.store(true);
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
  action.sa_flags = 0;
  for (const int signal : which) sigaction(signal, &action, nullptr);
  return stop_requested_flag;
}

const std::atomic<bool>& stop_on_interrupts() {
  return stop_on_signals({SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE});
}

// 128 + the signal, as a shell reports a program that the signal ended.
int stopped_exit_status() {
  return 128 + (stop_signal() != 0 ? stop_signal() : SIGINT);
}

bool stopped_by_closed_reader() {
  return stop_signal() == SIGPIPE;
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

void wait_ready(int fd, short events, const std::atomic<bool>* interrupted) {
  // The notice is written by the handler that sets this flag; another
  // flag is seen only when a signal breaks the wait.
  const int notice_fd = interrupted == &stop_requested_flag ? notice[0] : -1;
  pollfd waits[2] = {{fd, events, 0}, {notice_fd, POLLIN, 0}};
  for (;;) {
    if (interrupted && interrupted->load()) throw PassInterrupted();
    const int ready = ::poll(waits, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    // A failed poll or a ready, hung-up or failed descriptor: the call
    // itself tells which.
    if (ready < 0 || waits[0].revents != 0) return;
  }
}

}  // namespace zelvo
