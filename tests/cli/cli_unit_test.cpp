// Small pieces of the command line, on their own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <future>
#include <string>

#include "cli/line_reader.h"
#include "cli/printable.h"
#include "engine/encoding_pass.h"
#include "engine/secrets.h"
#include "engine/stop_signals.h"

namespace zelvo::cli {
namespace {

TEST(CliUnit, ControlBytesAreEscapedAndTheRestKept) {
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"plain.txt", "plain.txt"},
      {"t\xc3\xbcrk\xc3\xa7"
       "e",
       "t\xc3\xbcrk\xc3\xa7"
       "e"},  // UTF-8 as it is
      {"a\nb", "a\\nb"},
      {"\x1b[2J", "\\x1b[2J"},
      {"tab\there\r", "tab\\there\\r"},
      {"back\\slash", "back\\\\slash"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"del\x7f", "del\\x7f"},
  };
  for (const auto& c : cases) EXPECT_EQ(printable(c.name), c.shown) << c.shown;
}

// The memory that held the secret holds zeros before it is given back.
TEST(CliUnit, WipeOverwritesTheSecretInPlace) {
  std::string secret = "a password of some length, longer than any short string";
  const char* memory = secret.data();
  const std::size_t length = secret.size();
  wipe(secret);
  EXPECT_TRUE(secret.empty());
  EXPECT_EQ(secret.data(), memory);  // the same block, still the string's own
  EXPECT_EQ(std::string(memory, length), std::string(length, '\0'));
}

// A stop signal handled just before the wait for a line begins (so that no
// read is there for it to break) still ends the wait at once.
TEST(CliUnit, AStopSignalJustBeforeTheReadEndsTheWait) {
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const std::atomic<bool>& stop = stop_on_signals({SIGUSR2});
  ::raise(SIGUSR2);
  ASSERT_TRUE(stop.load());
  auto reading = std::async(std::launch::async, [&] { return read_line(pipe_ends[0], &stop, 64); });
  const bool ended = reading.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  ::close(pipe_ends[1]);  // lets a read that waits through the stop return
  EXPECT_TRUE(ended) << "the read waited through the stop";
  EXPECT_THROW(reading.get(), PassInterrupted);
  ::close(pipe_ends[0]);
}

}  // namespace
}  // namespace zelvo::cli
