// One line from a descriptor, read byte by byte so that nothing after it
// is taken from a shared pipe or terminal; and the rules of a line, which
// the Windows console's own reading shares.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "engine/system/file_system.h"

namespace zelvo::cli {

// The longest line read: a password typed or taken from its source.
inline constexpr std::size_t kLongestLine = 65536;

// The rules of one line, whatever its characters are read from (a
// descriptor's bytes, a console's UTF-16): they come one at a time, so that
// nothing after the line is taken; room for the longest line is taken at
// once, since growing would leave copies of a secret in freed memory; "\n"
// ends the line, and a "\r" before it goes; a line longer than `longest`
// stops there. The text is the caller's, who wipes it.
template <typename Char>
class LineText {
 public:
  LineText(std::basic_string<Char>& text, std::size_t longest) : text_(text), longest_(longest) {
    text_.reserve(longest + 1);
  }

  // Takes the next character read; false once the line is complete: at
  // its end, or when it would grow past the longest.
  bool take(Char c) {
    if (c == Char('\n')) {
      input_ended();
      return false;
    }
    if (text_.size() == longest_) {
      too_long_ = true;
      return false;
    }
    text_.push_back(c);
    return true;
  }
  // The input ended before a line end: the line is what came.
  void input_ended() {
    if (!text_.empty() && text_.back() == Char('\r')) text_.pop_back();
  }
  bool too_long() const { return too_long_; }

 private:
  std::basic_string<Char>& text_;
  std::size_t longest_;
  bool too_long_ = false;
};

struct Line {
  std::string text;    // without its line end ("\n" or "\r\n")
  bool ended = false;  // the input ended before a line end (or before anything)
  int error = 0;       // the system error of a failed read
  bool too_long = false;
};

// A signal that breaks the wait throws PassInterrupted when `interrupted`
// is set, and is waited through otherwise. A line longer than `longest`
// stops there. The text may be a secret: callers wipe it.
Line read_line(FileHandle fd, const std::atomic<bool>* interrupted, std::size_t longest);

}  // namespace zelvo::cli
