#include "cli/line_reader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "engine/stop_signals.h"

namespace zelvo::cli {

Line read_line(int fd, const std::atomic<bool>* interrupted, std::size_t longest) {
  Line line;
  // Room for the longest line at once: growing would leave copies of a
  // secret behind in freed memory.
  line.text.reserve(longest + 1);
  for (;;) {
    char c = 0;
    wait_ready(fd, POLLIN, interrupted);
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) {
      line.error = errno;
      return line;
    }
    if (n == 0) {
      line.ended = true;
      break;
    }
    if (c == '\n') break;
    if (line.text.size() == longest) {
      line.too_long = true;
      return line;
    }
    line.text.push_back(c);
  }
  if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
  return line;
}

}  // namespace zelvo::cli
