#include "engine/stream_pass.h"

#include <unistd.h>

#include <cerrno>
#include <span>
#include <stdexcept>

#include "engine/encoding_pass.h"
#include "engine/io_error.h"
#include "engine/secrets.h"
#include "engine/xor_kernel.h"

namespace zelvo {
namespace {

bool stopped(const std::atomic<bool>* interrupted) {
  return interrupted && interrupted->load();
}

// A signal breaks a wait on a pipe: go on waiting, unless it asked to stop.
template <typename Call>
ssize_t retried_unless_stopped(const std::atomic<bool>* interrupted, Call call) {
  for (;;) {
    const ssize_t n = call();
    if (n >= 0 || errno != EINTR) return n;
    if (stopped(interrupted)) throw PassInterrupted();
  }
}

}  // namespace

void encode_stream(int in, int out, std::string_view key, const std::atomic<bool>* interrupted,
                   std::string_view in_name, std::string_view out_name) {
  if (key.empty()) throw std::invalid_argument("the key is empty");
  KeyStream key_stream(key);
  WipedBuffer buffer(kBlockSize);
  const std::span<std::byte> room = buffer.span();
  for (;;) {
    if (stopped(interrupted)) throw PassInterrupted();
    const ssize_t read =
        retried_unless_stopped(interrupted, [&] { return ::read(in, room.data(), room.size()); });
    if (read < 0) {
      const int error = errno;
      throw IoError::from_errno(error).about(std::string(in_name), IoStep::read, error);
    }
    if (read == 0) return;
    const std::span<std::byte> data = room.first(static_cast<std::size_t>(read));
    key_stream.apply(data);
    for (std::size_t done = 0; done < data.size();) {
      const ssize_t written = retried_unless_stopped(
          interrupted, [&] { return ::write(out, data.data() + done, data.size() - done); });
      if (written < 0) {
        const int error = errno;
        throw IoError::from_errno(error).about(std::string(out_name), IoStep::write, error);
      }
      done += static_cast<std::size_t>(written);
    }
  }
}

}  // namespace zelvo
