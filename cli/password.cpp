/*
 * Gets the password from the source the options name, or else from the terminal, and gives it as
 * Windows-1254 bytes. Each source yields one line of text, which read_password then checks and
 * converts. What goes wrong on the way is thrown as PasswordError, whose words name the source or
 * a character's place and not the password.
 */
#include "cli/password.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "cli/i18n.h"
#include "cli/line_reader.h"
#include "cli/messages.h"
#include "cli/password_file.h"
#include "cli/terminal.h"
#include "engine/secrets.h"
#include "engine/system/code_page.h"
#include "engine/system/streams.h"

namespace zelvo::cli {
namespace {

std::string first_line(FileHandle fd, const std::string& source,
                       const std::atomic<bool>& interrupted) {
  // An input that ends without a line end still gives its line; an empty one gives an empty text,
  // which read_password refuses.
  Line line = read_line(fd, &interrupted, kLongestLine);
  if (line.error != 0 || line.too_long) {
    wipe(line.text);
    throw PasswordError(line.too_long ? format(_("the password from %s is longer than %zu bytes"),
                                               source.c_str(), kLongestLine)
                                      : format(_("cannot read the password from %s: %s"),
                                               source.c_str(), reason(line.error).c_str()));
  }
  // Moved, so that the buffer reserved for the longest line changes hands and the secret is not
  // copied.
  return std::move(line.text);
}

std::string typed_twice(const std::atomic<bool>& interrupted) {
  std::optional<Terminal> terminal = Terminal::open();
  if (!terminal) {
    throw PasswordError(
        _("no terminal to ask for the password: give --password-file or --password-fd"));
  }
  std::optional<std::string> first = terminal->ask_line(_("Password: "), false, &interrupted);
  // Asked only when the first was given, so that one Ctrl-D is enough to give up.
  std::optional<std::string> again =
      first ? terminal->ask_line(_("Password again: "), false, &interrupted) : std::nullopt;
  if (!first || !again) {
    // Ctrl-D: the terminal echoed no line end.
    terminal->write("\n");
    if (first) wipe(*first);
    throw PasswordError(_("no password was given"));
  }
  const bool same = *first == *again;
  wipe(*again);
  if (!same) {
    wipe(*first);
    throw PasswordError(_("the two passwords differ"));
  }
  return *first;
}

}  // namespace

std::string read_password(const Options& options, const std::atomic<bool>& interrupted) {
  std::string text;
  if (options.password_fd) {
    text = first_line(descriptor_stream(*options.password_fd),
                      format(_("descriptor %d"), *options.password_fd), interrupted);
  } else if (options.password_file == "-") {
    text = first_line(standard_input(), _("standard input"), interrupted);
  } else if (options.password_file) {
    const FileHandle fd = open_password_file(*options.password_file, interrupted);
    // A negative handle is a negated system error.
    if (fd < 0) {
      throw PasswordError(format(_("cannot open the password file %s: %s"),
                                 options.password_file->c_str(),
                                 reason(static_cast<int>(-fd)).c_str()));
    }
    // read_line may also throw PassInterrupted, so everything is caught: the file is closed and
    // the exception goes on as it was.
    try {
      text = first_line(fd, *options.password_file, interrupted);
    } catch (...) {
      close_password_file(fd);
      throw;
    }
    close_password_file(fd);
  } else {
    text = typed_twice(interrupted);
  }

  if (text.empty()) throw PasswordError(_("the password is empty"));
  // The window could never take such a password, and a password of NULs
  // alone leaves every byte as it was.
  if (text.find('\0') != std::string::npos) {
    wipe(text);
    throw PasswordError(_("the password holds a NUL byte"));
  }
  // After a failed conversion this is used as the byte offset of the character that did not fit.
  // The count below makes it a character number by passing over UTF-8 continuation bytes: in "şa中"
  // (C5 9F 61, then E4...) the offset is 3, two of the bytes before it start a character, and the
  // message says 3.
  std::size_t at = 0;
  std::optional<std::string> bytes;
  try {
    bytes = windows_1254_bytes(text, &at);
  } catch (const CodePageUnavailable& error) {
    wipe(text);
    throw PasswordError(format(_("the password cannot be converted: %s"), error.what()));
  }
  // Named by its place, not shown: the message may end up in a log.
  const std::size_t character =
      1 + static_cast<std::size_t>(std::count_if(text.begin(), text.begin() + static_cast<long>(at),
                                                 [](char c) { return (c & 0xC0) != 0x80; }));
  // Wiped only now, as the count above still reads it, and before the throw below, so that a
  // refused password is wiped too.
  wipe(text);
  if (!bytes) {
    throw PasswordError(
        format(_("character %zu of the password is not in the Turkish Windows code page (1254)"),
               character));
  }
  return std::move(*bytes);
}

}  // namespace zelvo::cli
