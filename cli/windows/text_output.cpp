#include "cli/text_output.h"

#include <windows.h>

#include <algorithm>
#include <span>
#include <string>

#include "engine/system/streams.h"
#include "engine/system/windows/handles.h"
#include "engine/system/windows/windows_error.h"

namespace zelvo::cli {
namespace {

// The most one console write takes: older consoles refuse much more.
constexpr std::size_t kConsoleChunk = 8192;

// As UTF-16 through the console's wide call: the code page the user chose
// is left as it is. A byte that starts no character shows as U+FFFD.
int to_console(HANDLE console, std::string_view text) {
  if (text.empty()) return 0;
  const int size = static_cast<int>(text.size());
  std::wstring shown(
      static_cast<std::size_t>(::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0)),
      L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, shown.data(),
                        static_cast<int>(shown.size()));
  for (std::size_t done = 0; done < shown.size();) {
    std::size_t count = std::min(kConsoleChunk, shown.size() - done);
    // Not between the two halves of a surrogate pair.
    if (done + count < shown.size() && IS_HIGH_SURROGATE(shown[done + count - 1])) --count;
    DWORD written = 0;
    if (!::WriteConsoleW(console, shown.data() + done, static_cast<DWORD>(count), &written,
                         nullptr)) {
      return last_system_error();
    }
    if (written == 0) return system_error(ERROR_WRITE_FAULT);
    done += written;
  }
  return 0;
}

int to_bytes(FileHandle stream, std::string_view text) {
  std::string lines;
  lines.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n') lines.push_back('\r');
    lines.push_back(c);
  }
  auto left = std::as_bytes(std::span(lines));
  while (!left.empty()) {
    const long written = write_stream(stream, left, nullptr);
    if (written < 0) return static_cast<int>(written);
    left = left.subspan(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace

// A console only where it takes a console mode: NUL and serial ports are
// character devices too, and get the bytes.
int write_text(FileHandle stream, std::string_view text) {
  const HANDLE handle = handle_of(stream);
  DWORD mode = 0;
  if (::GetConsoleMode(handle, &mode)) return to_console(handle, text);
  return to_bytes(stream, text);
}

}  // namespace zelvo::cli
