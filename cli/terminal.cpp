#include "cli/terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "cli/line_reader.h"
#include "cli/password.h"

namespace zelvo::cli {
namespace {

constexpr std::size_t kLongest = 65536;

// Echo off for as long as it lives, whichever way the reading ends.
class EchoOff {
 public:
  explicit EchoOff(int fd) : fd_(fd) {
    if (::tcgetattr(fd_, &saved_) != 0) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    active_ = ::tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;
  ~EchoOff() {
    if (active_) ::tcsetattr(fd_, TCSANOW, &saved_);  // keeping what is typed ahead
  }

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
};

}  // namespace

std::optional<Terminal> Terminal::open() {
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return Terminal(fd);
}

Terminal::Terminal(Terminal&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Terminal::~Terminal() {
  if (fd_ >= 0) ::close(fd_);
}

void Terminal::write(const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

std::optional<std::string> Terminal::ask_line(const std::string& prompt, bool echo,
                                              const std::atomic<bool>* interrupted) {
  // Echo goes off before the prompt shows, so that nothing typed after it
  // is echoed or flushed away.
  std::optional<EchoOff> echo_off;
  if (!echo) echo_off.emplace(fd_);
  write(prompt);
  Line line = read_line(fd_, interrupted, kLongest);
  if (line.error != 0 || line.too_long || (line.ended && line.text.empty())) {
    wipe(line.text);
    return std::nullopt;
  }
  return std::move(line.text);
}

}  // namespace zelvo::cli
