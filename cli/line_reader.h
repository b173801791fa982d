// One line from a descriptor, read byte by byte so that nothing after it
// is taken from a shared pipe or terminal.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "engine/system/file_system.h"

namespace zelvo::cli {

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
