// The console's events as the handler takes them, and what a stop does to
// the writes and reads of standard streams. Each test runs in a process of
// its own under CTest: a stop, once asked, stays asked.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <span>
#include <string>

#include "engine/system/pass_interrupted.h"
#include "engine/system/stop_requests.h"
#include "engine/system/streams.h"
#include "engine/system/windows/stop_wait.h"

namespace zelvo {
namespace {

// Another user's logoff reaches every console program that loads no
// user32, and says nothing of whose it is: nothing stops.
TEST(WindowsStops, ALogoffStopsNothing) {
  const std::atomic<bool>& stop = stop_on_interrupts();
  if (stop.load()) GTEST_SKIP() << "a stop was asked before this test";
  EXPECT_TRUE(on_console_event(CTRL_LOGOFF_EVENT));
  EXPECT_FALSE(stop.load());
  EXPECT_EQ(::WaitForSingleObject(stop_event(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

// After Ctrl-C only the calls tied to the stop end: a write or read that
// no flag was passed to (the progress line cleared, the message that the
// pass was interrupted) is made.
TEST(WindowsStops, AfterAStopOnlyTheCallsTiedToItEnd) {
  const std::atomic<bool>& stop = stop_on_interrupts();
  HANDLE read_end = nullptr, write_end = nullptr;
  ASSERT_TRUE(::CreatePipe(&read_end, &write_end, nullptr, 0));
  const auto out = reinterpret_cast<FileHandle>(write_end);
  const auto in = reinterpret_cast<FileHandle>(read_end);
  EXPECT_TRUE(on_console_event(CTRL_C_EVENT));
  ASSERT_TRUE(stop.load());
  const std::string text = "line";
  const auto bytes = std::as_bytes(std::span(text));
  EXPECT_THROW(write_stream(out, bytes, &stop), PassInterrupted);
  EXPECT_EQ(write_stream(out, bytes, nullptr), 4);
  std::byte got[4]{};
  EXPECT_THROW(read_stream(in, got, &stop), PassInterrupted);
  EXPECT_EQ(read_stream(in, got, nullptr), 4);
  // Another flag than the stop's decides for itself.
  const std::atomic<bool> own{false};
  EXPECT_EQ(write_stream(out, bytes, &own), 4);
  EXPECT_EQ(read_stream(in, got, &own), 4);
  ::CloseHandle(read_end);
  ::CloseHandle(write_end);
}

}  // namespace
}  // namespace zelvo
