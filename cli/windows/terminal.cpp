#include "cli/terminal.h"

#include <windows.h>

#include <memory>
#include <thread>
#include <utility>

#include "cli/line_reader.h"
#include "cli/text_output.h"
#include "engine/secrets.h"
#include "engine/system/pass_interrupted.h"
#include "engine/system/stop_requests.h"
#include "engine/system/windows/handles.h"
#include "engine/system/windows/stop_wait.h"
#include "engine/system/windows/wide_names.h"

namespace zelvo::cli {
namespace {

struct Typed {
  std::string text;
  bool ended = false;
};

// Echo off for as long as it lives, whichever way the reading ends: a
// Ctrl-C at the prompt ends the wait, and the unwinding puts it back.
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

// One line, read on a thread of its own: a console read in line mode
// returns only with the line, and a stop must not wait for it. The
// buffer is the reading's own, so that nothing read late lands in memory
// given back; the text may be a secret, so it is wiped.
struct Reading {
  HANDLE in;
  std::wstring line;
  LineText<wchar_t> text{line, kLongestLine};
  bool ended = false;
  HANDLE finished = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  explicit Reading(HANDLE from) : in(from) {}
  Reading(const Reading&) = delete;
  Reading& operator=(const Reading&) = delete;
  ~Reading() {
    wipe_bytes(line.data(), line.size() * sizeof(wchar_t));
    ::CloseHandle(finished);
  }

  // One character at a time, so that nothing after the line is taken.
  void run() {
    for (;;) {
      wchar_t c = 0;
      DWORD got = 0;
      if (!::ReadConsoleW(in, &c, 1, &got, nullptr) || got == 0) {
        // Ctrl-C ends the console's read with nothing read: not the end
        // of the input, and the stop it asks for ends the wait.
        if (::GetLastError() == ERROR_OPERATION_ABORTED) continue;
        ended = true;
        text.input_ended();
        break;
      }
      if (c == 0x1a) {  // Ctrl-Z: the end of input
        ended = true;
        text.input_ended();
        break;
      }
      if (!text.take(c)) {
        // Too long: taken as nothing typed.
        if (text.too_long()) {
          ended = true;
          wipe_bytes(line.data(), line.size() * sizeof(wchar_t));
          line.clear();
        }
        break;
      }
    }
    ::SetEvent(finished);
  }
};

Typed read_console_line(HANDLE in, const std::atomic<bool>* interrupted) {
  if (interrupted && interrupted->load()) throw PassInterrupted();
  const auto reading = std::make_shared<Reading>(in);
  std::thread([reading] { reading->run(); }).detach();
  // The stop's own event, when that is the flag; another flag is looked
  // at now and then.
  const HANDLE stop = interrupted == &stop_requested() ? stop_event() : nullptr;
  const HANDLE both[] = {reading->finished, stop};
  const DWORD looks = stop || !interrupted ? INFINITE : 50;
  for (;;) {
    const DWORD woke = ::WaitForMultipleObjects(stop ? 2 : 1, both, FALSE, looks);
    // A stop wins over a line ended at the same time. The reading, left
    // waiting, ends with the program.
    if (interrupted && interrupted->load()) throw PassInterrupted();
    if (woke == WAIT_OBJECT_0 || woke == WAIT_FAILED) break;
  }
  Typed typed;
  typed.ended = reading->ended;
  typed.text = narrow(reading->line);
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
  (void)write_text(out_, text);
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
