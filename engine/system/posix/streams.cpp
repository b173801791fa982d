/*
 * Reads and writes streams through one loop that waits for readiness before each system call, so
 * that a requested stop ends the wait by an exception. Failures come back as negated errno values.
 * One call may move fewer bytes than asked, so callers go by the count.
 */
#include "engine/system/streams.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "engine/system/posix/stop_signals.h"

namespace zelvo {
namespace {

// A wait goes on through signals, unless one asked to stop, and through a
// descriptor left non-blocking by whoever handed it over.
template <typename Call>
long retried_unless_stopped(FileHandle fd, short events, const std::atomic<bool>* interrupted,
                            Call call) {
  for (;;) {
    // Waited for anew on each turn: after EAGAIN this sleeps instead of spinning, and after EINTR
    // a set flag throws here.
    wait_ready(static_cast<int>(fd), events, interrupted);
    const ssize_t n = call();
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR && errno != EAGAIN) return -errno;
  }
}

}  // namespace

FileHandle standard_input() {
  return STDIN_FILENO;
}

FileHandle standard_output() {
  return STDOUT_FILENO;
}

FileHandle standard_error() {
  return STDERR_FILENO;
}

// An invalid descriptor counts as no terminal too, since isatty gives 0 for it.
bool is_terminal(FileHandle stream) {
  return ::isatty(static_cast<int>(stream)) == 1;
}

long read_stream(FileHandle stream, std::span<std::byte> data,
                 const std::atomic<bool>* interrupted) {
  return retried_unless_stopped(stream, POLLIN, interrupted, [&] {
    return ::read(static_cast<int>(stream), data.data(), data.size());
  });
}

long write_stream(FileHandle stream, std::span<const std::byte> data,
                  const std::atomic<bool>* interrupted) {
  return retried_unless_stopped(stream, POLLOUT, interrupted, [&] {
    return ::write(static_cast<int>(stream), data.data(), data.size());
  });
}

}  // namespace zelvo
