#include "engine/system/streams.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "engine/secrets.h"
#include "engine/system/pass_interrupted.h"
#include "engine/system/stop_requests.h"
#include "engine/system/windows/handles.h"
#include "engine/system/windows/stop_wait.h"
#include "engine/system/windows/windows_error.h"

namespace zelvo {
namespace {

// How often a wait on a pipe looks for data: Windows has no wait for a
// pipe's data that a stop could end, as poll is on POSIX.
constexpr DWORD kPipeLooks = 10;  // milliseconds

FileHandle stream_of(DWORD which) {
  return reinterpret_cast<FileHandle>(::GetStdHandle(which));
}

// Only the caller's own flag stops its call, as on POSIX: a write that no
// stop was tied to (a progress line, a message after the stop) is made.
bool stop_asked(const std::atomic<bool>* interrupted) {
  return interrupted && interrupted->load();
}

// The event that a stop of the process sets, when that is the flag the
// caller passed; null otherwise, and another flag is looked at every
// kPipeLooks instead.
HANDLE stop_event_of(const std::atomic<bool>* interrupted) {
  return interrupted == &stop_requested() ? stop_event() : nullptr;
}

// A read on a thread of its own, for a pipe that cannot be peeked at
// (wine's pipes from Unix): a stop leaves it waiting, and the program
// ends without it. Its buffer is its own, so that nothing it reads late
// lands in memory given back.
struct Reading {
  HANDLE stream;
  std::vector<std::byte> buffer;
  HANDLE finished = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD done = 0;
  DWORD error = ERROR_SUCCESS;
  Reading(HANDLE from, std::size_t size) : stream(from), buffer(size) {}
  Reading(const Reading&) = delete;
  Reading& operator=(const Reading&) = delete;
  ~Reading() {
    wipe(buffer);
    ::CloseHandle(finished);
  }
};

long read_aside(HANDLE stream, std::span<std::byte> data, const std::atomic<bool>* interrupted) {
  const auto reading = std::make_shared<Reading>(stream, data.size());
  std::thread([reading] {
    if (!::ReadFile(reading->stream, reading->buffer.data(), chunk(reading->buffer.size()),
                    &reading->done, nullptr)) {
      reading->error = ::GetLastError();
    }
    ::SetEvent(reading->finished);
  }).detach();
  const HANDLE both[] = {reading->finished, stop_event_of(interrupted)};
  while (::WaitForMultipleObjects(both[1] ? 2 : 1, both, FALSE, kPipeLooks) != WAIT_OBJECT_0) {
    if (stop_asked(interrupted)) throw PassInterrupted();
  }
  if (reading->error != ERROR_SUCCESS)
    return reading->error == ERROR_BROKEN_PIPE ? 0 : system_error(reading->error);
  std::copy_n(reading->buffer.begin(), reading->done, data.begin());
  return static_cast<long>(reading->done);
}

// Waits until the stream has something to read (or has ended); false
// when a stop came first, and `peekable` false for a pipe it cannot tell
// of. Files are never waited for.
bool wait_for_data(HANDLE stream, std::size_t& at_most, const std::atomic<bool>* interrupted,
                   bool& peekable) {
  const HANDLE stop = stop_event_of(interrupted);
  switch (::GetFileType(stream)) {
    case FILE_TYPE_PIPE:
      for (;;) {
        if (stop_asked(interrupted)) return false;
        DWORD waiting = 0;
        if (!::PeekNamedPipe(stream, nullptr, 0, nullptr, &waiting, nullptr)) {
          peekable = ::GetLastError() != ERROR_NOT_SUPPORTED;
          return true;  // ended, or to be read aside
        }
        if (waiting > 0) {
          at_most = std::min<std::size_t>(at_most, waiting);  // a read that will not block
          return true;
        }
        if (stop) {
          ::WaitForSingleObject(stop, kPipeLooks);
        } else {
          ::Sleep(kPipeLooks);
        }
      }
    case FILE_TYPE_CHAR: {
      // A console: its handle is signalled when there is input. Without
      // a flag nothing ends the wait; another flag than the stop's is
      // looked at now and then. NUL and serial ports are character
      // devices too, and are read as files.
      DWORD mode = 0;
      if (!::GetConsoleMode(stream, &mode)) return !stop_asked(interrupted);
      const HANDLE both[] = {stream, stop};
      const DWORD waited = stop || !interrupted ? INFINITE : kPipeLooks;
      for (;;) {
        if (stop_asked(interrupted)) return false;
        const DWORD woke = ::WaitForMultipleObjects(stop ? 2 : 1, both, FALSE, waited);
        if (woke == WAIT_OBJECT_0 || woke == WAIT_FAILED) return !stop_asked(interrupted);
      }
    }
    default:
      return !stop_asked(interrupted);
  }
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
    std::size_t at_most = data.size();
    bool peekable = true;
    if (!wait_for_data(handle_of(stream), at_most, interrupted, peekable)) throw PassInterrupted();
    if (!peekable) return read_aside(handle_of(stream), data, interrupted);
    DWORD done = 0;
    if (::ReadFile(handle_of(stream), data.data(), chunk(at_most), &done, nullptr)) {
      return static_cast<long>(done);
    }
    const DWORD error = ::GetLastError();
    // A pipe whose writer closed it has ended.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    // A console read that Ctrl-C ended.
    if (error == ERROR_OPERATION_ABORTED) continue;
    return system_error(error);
  }
}

long write_stream(FileHandle stream, std::span<const std::byte> data,
                  const std::atomic<bool>* interrupted) {
  if (stop_asked(interrupted)) throw PassInterrupted();
  DWORD done = 0;
  if (!::WriteFile(handle_of(stream), data.data(), chunk(data.size()), &done, nullptr)) {
    return last_system_error();
  }
  return static_cast<long>(done);
}

}  // namespace zelvo
