#include "cli/line_reader.h"

#include <cstddef>
#include <span>

#include "engine/system/streams.h"

namespace zelvo::cli {

Line read_line(FileHandle fd, const std::atomic<bool>* interrupted, std::size_t longest) {
  Line line;
  // Room for the longest line at once: growing would leave copies of a
  // secret behind in freed memory.
  line.text.reserve(longest + 1);
  for (;;) {
    char c = 0;
    const long n = read_stream(fd, std::as_writable_bytes(std::span(&c, 1)), interrupted);
    if (n < 0) {
      line.error = static_cast<int>(-n);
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
