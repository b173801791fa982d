/*
 * Feeds a descriptor's bytes to LineText, which decides where the line ends, and reports how the
 * reading stopped.
 */
#include "cli/line_reader.h"

#include <cstddef>
#include <span>

#include "engine/system/streams.h"

namespace zelvo::cli {

Line read_line(FileHandle fd, const std::atomic<bool>* interrupted, std::size_t longest) {
  Line line;
  LineText<char> text(line.text, longest);
  for (;;) {
    char c = 0;
    const long n = read_stream(fd, std::as_writable_bytes(std::span(&c, 1)), interrupted);
    // A failure comes as a negated system error.
    if (n < 0) {
      line.error = static_cast<int>(-n);
      return line;
    }
    // What came before is kept as the line, less a last "\r".
    if (n == 0) {
      line.ended = true;
      text.input_ended();
      return line;
    }
    if (!text.take(c)) {
      line.too_long = text.too_long();
      return line;
    }
  }
}

}  // namespace zelvo::cli
