#include "cli/password.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "cli/terminal.h"
#include "engine/encoding_pass.h"
#include "engine/windows_1254.h"

namespace zelvo::cli {
namespace {

constexpr std::size_t kLongest = 65536;

// The first line of a descriptor, read byte by byte so that nothing after
// it is taken from a shared pipe.
std::string first_line(int fd, const std::string& source, const std::atomic<bool>& interrupted) {
  std::string line;
  line.reserve(256);
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) {
      if (interrupted.load()) throw PassInterrupted();
      continue;
    }
    if (n < 0) {
      wipe(line);
      throw PasswordError("cannot read the password from " + source + ": " + std::strerror(errno));
    }
    if (n == 0 || c == '\n') break;
    if (line.size() == kLongest) {
      wipe(line);
      throw PasswordError("the password from " + source + " is longer than " +
                          std::to_string(kLongest) + " bytes");
    }
    line.push_back(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string typed_twice(const std::atomic<bool>& interrupted) {
  std::optional<Terminal> terminal = Terminal::open();
  if (!terminal) {
    throw PasswordError(
        "no terminal to ask for the password: give --password-file or --password-fd");
  }
  std::optional<std::string> first = terminal->read_line("Password: ", false, &interrupted);
  std::optional<std::string> again =
      first ? terminal->read_line("Password again: ", false, &interrupted) : std::nullopt;
  const bool same = first && again && *first == *again;
  if (again) wipe(*again);
  if (!same) {
    if (first) wipe(*first);
    throw PasswordError("the two passwords differ");
  }
  return *first;
}

}  // namespace

void wipe(std::string& secret) {
  ::explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

std::string read_password(const Options& options, const std::atomic<bool>& interrupted) {
  std::string text;
  if (options.password_fd) {
    text = first_line(*options.password_fd, "descriptor " + std::to_string(*options.password_fd),
                      interrupted);
  } else if (options.password_file == "-") {
    text = first_line(STDIN_FILENO, "standard input", interrupted);
  } else if (options.password_file) {
    const int fd = ::open(options.password_file->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      throw PasswordError("cannot open the password file " + *options.password_file + ": " +
                          std::strerror(errno));
    }
    try {
      text = first_line(fd, *options.password_file, interrupted);
    } catch (...) {
      ::close(fd);
      throw;
    }
    ::close(fd);
  } else {
    text = typed_twice(interrupted);
  }

  if (text.empty()) throw PasswordError("the password is empty");
  std::size_t at = 0;
  std::optional<std::string> bytes = windows_1254_bytes(text, &at);
  // Named by its place, not shown: the message may end up in a log.
  const std::size_t character =
      1 + static_cast<std::size_t>(std::count_if(text.begin(), text.begin() + static_cast<long>(at),
                                                 [](char c) { return (c & 0xC0) != 0x80; }));
  wipe(text);
  if (!bytes) {
    throw PasswordError("character " + std::to_string(character) +
                        " of the password is not in the Turkish Windows code page (1254)");
  }
  return std::move(*bytes);
}

}  // namespace zelvo::cli
