#include "cli/terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <utility>

#include "cli/line_reader.h"
#include "engine/secrets.h"

namespace zelvo::cli {
namespace {

// What the stop handler needs: set while echo is off.
int quiet_fd = -1;
termios echoing{};
termios quiet{};

// Ctrl-Z at the prompt: the shell gets its terminal back as it was, echo
// and all, while this program is stopped, and echo goes off again when it
// is continued, before anything more is typed to it.
extern "C" void on_terminal_stop(int) {
  const int saved_errno = errno;
  ::tcsetattr(quiet_fd, TCSANOW, &echoing);
  struct sigaction stop {};
  struct sigaction ours {};
  stop.sa_handler = SIG_DFL;
  ::sigaction(SIGTSTP, &stop, &ours);
  sigset_t only_stop;
  sigemptyset(&only_stop);
  sigaddset(&only_stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &only_stop, nullptr);
  ::raise(SIGTSTP);  // stopped here until SIGCONT
  ::sigaction(SIGTSTP, &ours, nullptr);
  ::tcsetattr(quiet_fd, TCSANOW, &quiet);
  errno = saved_errno;
}

// Echo off for as long as it lives, whichever way the reading ends.
class EchoOff {
 public:
  explicit EchoOff(int fd) : fd_(fd) {
    if (::tcgetattr(fd_, &echoing) != 0) return;
    quiet = echoing;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    quiet_fd = fd_;
    struct sigaction on_stop {};
    on_stop.sa_handler = on_terminal_stop;
    sigemptyset(&on_stop.sa_mask);
    on_stop.sa_flags = SA_RESTART;
    ::sigaction(SIGTSTP, &on_stop, &saved_stop_);
    active_ = ::tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;
  ~EchoOff() {
    if (quiet_fd < 0) return;
    if (active_) ::tcsetattr(fd_, TCSANOW, &echoing);  // keeping what is typed ahead
    ::sigaction(SIGTSTP, &saved_stop_, nullptr);
    quiet_fd = -1;
  }

 private:
  int fd_;
  struct sigaction saved_stop_ {};
  bool active_ = false;
};

}  // namespace

std::optional<Terminal> Terminal::open() {
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return Terminal(fd, fd);
}

Terminal::Terminal(Terminal&& other) noexcept
    : in_(std::exchange(other.in_, -1)), out_(std::exchange(other.out_, -1)) {}

Terminal::~Terminal() {
  if (in_ >= 0) ::close(static_cast<int>(in_));
}

void Terminal::write(const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(static_cast<int>(out_), text.data() + done, text.size() - done);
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
  if (!echo) echo_off.emplace(static_cast<int>(in_));
  write(prompt);
  Line line = read_line(in_, interrupted, kLongestLine);
  if (line.error != 0 || line.too_long || (line.ended && line.text.empty())) {
    wipe(line.text);
    return std::nullopt;
  }
  return std::move(line.text);
}

}  // namespace zelvo::cli
