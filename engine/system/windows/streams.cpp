#include "engine/system/streams.h"

#include <windows.h>

#include "engine/encoding_pass.h"
#include "engine/system/stop_requests.h"
#include "engine/system/windows/stop_wait.h"
#include "engine/system/windows/windows_error.h"

namespace zelvo {
namespace {

HANDLE handle_of(FileHandle stream) {
  return reinterpret_cast<HANDLE>(stream);
}

FileHandle stream_of(DWORD which) {
  return reinterpret_cast<FileHandle>(::GetStdHandle(which));
}

DWORD chunk(std::size_t size) {
  return static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
}

}  // namespace

FileHandle standard_input() {
  return stream_of(STD_INPUT_HANDLE);
}

FileHandle standard_output() {
  return stream_of(STD_OUTPUT_HANDLE);
}

FileHandle standard_error() {
  return stream_of(STD_ERROR_HANDLE);
}

bool is_terminal(FileHandle stream) {
  DWORD mode = 0;
  return ::GetConsoleMode(handle_of(stream), &mode) != 0;
}

long read_stream(FileHandle stream, std::span<std::byte> data,
                 const std::atomic<bool>* interrupted) {
  for (;;) {
    if (interrupted && interrupted->load()) throw PassInterrupted();
    DWORD done = 0;
    read_begins();
    const bool read =
        ::ReadFile(handle_of(stream), data.data(), chunk(data.size()), &done, nullptr);
    const DWORD error = read ? ERROR_SUCCESS : ::GetLastError();
    read_ends();
    if (read) return static_cast<long>(done);
    // A pipe whose writer closed it has ended.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    // Cancelled by a stop: the caller's flag may stand for it a moment
    // later, and the read is not begun again once it does.
    if (error == ERROR_OPERATION_ABORTED) {
      if (stop_requested().load()) throw PassInterrupted();
      continue;
    }
    return system_error(error);
  }
}

long write_stream(FileHandle stream, std::span<const std::byte> data,
                  const std::atomic<bool>* interrupted) {
  if (interrupted && interrupted->load()) throw PassInterrupted();
  DWORD done = 0;
  if (!::WriteFile(handle_of(stream), data.data(), chunk(data.size()), &done, nullptr)) {
    return last_system_error();
  }
  return static_cast<long>(done);
}

}  // namespace zelvo
