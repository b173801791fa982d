/*
 * Decides whether a progress line can be drawn and caches the terminal's columns; the signal
 * handler only sets a flag, and the next width request does the query.
 */
#include "cli/terminal_width.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace zelvo::cli {
namespace {

// Starts true so that the first call asks the terminal.
std::atomic<bool> resized{true};

extern "C" void on_resize(int) {
  resized.store(true);
}

}  // namespace

bool progress_line_wanted() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return false;
  if (!::isatty(STDERR_FILENO)) return false;
  struct sigaction action {};
  action.sa_handler = on_resize;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGWINCH, &action, nullptr);
  return true;
}

std::size_t terminal_width() {
  static std::size_t width = 80;
  // Cleared before the query, so a resize during it makes the next call ask again.
  if (resized.exchange(false)) {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) width = size.ws_col;
  }
  return width;
}

}  // namespace zelvo::cli
