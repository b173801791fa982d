#include "engine/stream_pass.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <span>
#include <stdexcept>

#include "engine/encoding_pass.h"
#include "engine/io_error.h"
#include "engine/secrets.h"
#include "engine/stop_signals.h"
#include "engine/xor_kernel.h"

namespace zelvo {
namespace {

// A wait on a pipe goes on through signals, unless one asked to stop, and
// through a descriptor left non-blocking by whoever handed it over.
template <typename Call>
ssize_t retried_unless_stopped(int fd, short events, const std::atomic<bool>* interrupted,
                               Call call) {
  for (;;) {
    wait_ready(fd, events, interrupted);
    const ssize_t n = call();
    if (n >= 0 || (errno != EINTR && errno != EAGAIN)) return n;
  }
}

}  // namespace

void encode_stream(int in, int out, std::string_view key, const std::atomic<bool>* interrupted,
                   std::string_view in_name, std::string_view out_name) {
  if (key.empty()) throw std::invalid_argument("the key is empty");
  const StackWipedAtTheEnd wiped;
  KeyStream key_stream(key);
  WipedBuffer buffer(kBlockSize);
  const std::span<std::byte> room = buffer.span();
  for (;;) {
    const ssize_t read = retried_unless_stopped(
        in, POLLIN, interrupted, [&] { return ::read(in, room.data(), room.size()); });
    if (read < 0) {
      const int error = errno;
      throw IoError::from_errno(error).about(std::string(in_name), IoStep::read, error);
    }
    if (read == 0) return;
    const std::span<std::byte> data = room.first(static_cast<std::size_t>(read));
    key_stream.apply(data);
    for (std::size_t done = 0; done < data.size();) {
      const ssize_t written = retried_unless_stopped(out, POLLOUT, interrupted, [&] {
        return ::write(out, data.data() + done, data.size() - done);
      });
      if (written < 0) {
        const int error = errno;
        throw IoError::from_errno(error).about(std::string(out_name), IoStep::write, error);
      }
      done += static_cast<std::size_t>(written);
    }
  }
}

}  // namespace zelvo
