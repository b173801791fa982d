#include "cli/terminal.h"

#include <windows.h>

#include <utility>

#include "engine/encoding_pass.h"
#include "engine/secrets.h"
#include "engine/system/windows/wide_names.h"

namespace zelvo::cli {
namespace {

constexpr std::size_t kLongest = 65536;

HANDLE handle_of(FileHandle file) {
  return reinterpret_cast<HANDLE>(file);
}

// Echo off for as long as it lives, whichever way the reading ends: a
// Ctrl-C at the prompt ends the read, and the unwinding puts it back.
class EchoOff {
 public:
  explicit EchoOff(HANDLE in) : in_(in) {
    if (!::GetConsoleMode(in_, &echoing_)) return;
    active_ = ::SetConsoleMode(in_, echoing_ & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) != 0;
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;
  ~EchoOff() {
    if (active_) ::SetConsoleMode(in_, echoing_);
  }

 private:
  HANDLE in_;
  DWORD echoing_ = 0;
  bool active_ = false;
};

// One character at a time, so that nothing after the line is taken; the
// text may be a secret, so every copy is wiped.
struct Typed {
  std::string text;
  bool ended = false;
};

Typed read_console_line(HANDLE in, const std::atomic<bool>* interrupted) {
  std::wstring line;
  line.reserve(kLongest + 1);
  Typed typed;
  for (;;) {
    if (interrupted && interrupted->load()) {
      wipe_bytes(line.data(), line.size() * sizeof(wchar_t));
      throw PassInterrupted();
    }
    wchar_t c = 0;
    DWORD got = 0;
    // Ctrl-C ends the console's read, with nothing read.
    const bool read = ::ReadConsoleW(in, &c, 1, &got, nullptr) != 0;
    if (interrupted && interrupted->load()) continue;  // thrown above, after the wipe
    if (!read || got == 0 || c == 0x1a) {              // failed, or Ctrl-Z: the end of input
      typed.ended = true;
      break;
    }
    if (c == L'\n') break;
    if (line.size() == kLongest) {
      typed.ended = true;
      line.clear();
      break;
    }
    line.push_back(c);
  }
  if (!line.empty() && line.back() == L'\r') line.pop_back();
  typed.text = narrow(line);
  wipe_bytes(line.data(), line.size() * sizeof(wchar_t));
  return typed;
}

}  // namespace

std::optional<Terminal> Terminal::open() {
  const HANDLE in =
      ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE) return std::nullopt;
  const HANDLE out =
      ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    ::CloseHandle(in);
    return std::nullopt;
  }
  return Terminal(reinterpret_cast<FileHandle>(in), reinterpret_cast<FileHandle>(out));
}

Terminal::Terminal(Terminal&& other) noexcept
    : in_(std::exchange(other.in_, -1)), out_(std::exchange(other.out_, -1)) {}

Terminal::~Terminal() {
  if (in_ >= 0) ::CloseHandle(handle_of(in_));
  if (out_ >= 0) ::CloseHandle(handle_of(out_));
}

// As text, whatever the console's code page.
void Terminal::write(const std::string& text) {
  const std::wstring shown = wide(text);
  DWORD written = 0;
  ::WriteConsoleW(handle_of(out_), shown.data(), static_cast<DWORD>(shown.size()), &written,
                  nullptr);
}

std::optional<std::string> Terminal::ask_line(const std::string& prompt, bool echo,
                                              const std::atomic<bool>* interrupted) {
  std::optional<EchoOff> echo_off;
  if (!echo) echo_off.emplace(handle_of(in_));
  write(prompt);
  Typed typed = read_console_line(handle_of(in_), interrupted);
  // With echo off the console does not show the line's end either.
  if (!echo && !typed.ended) write("\r\n");
  if (typed.ended && typed.text.empty()) return std::nullopt;
  return std::move(typed.text);
}

}  // namespace zelvo::cli
