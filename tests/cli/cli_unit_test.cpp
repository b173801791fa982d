// Small pieces of the command line, on their own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "bench/trace_host.h"
#include "cli/line_reader.h"
#include "cli/messages.h"
#include "cli/printable.h"
#include "cli/terminal_host.h"
#include "engine/block_size.h"
#include "engine/encoding_pass.h"
#include "engine/pass_file.h"
#include "engine/secrets.h"
#include "engine/system/pass_interrupted.h"
#include "engine/system/posix/stop_signals.h"
#include "tests/recording_file_system.h"
#include "tests/temp_dir.h"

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
      {"unit\x1fsep", "unit\\x1fsep"},
  };
  for (const auto& c : cases) EXPECT_EQ(printable(c.name), c.shown) << c.shown;
}

// Each step of the pass in the command line's words: the user's file and
// the system's reason; without a file, the pass's own message.
TEST(CliUnit, EveryStepIsDescribedWithTheFileAndTheReason) {
  const struct {
    IoStep step;
    const char* said;
  } cases[] = {
      {IoStep::open_source, "cannot open f: Permission denied"},
      {IoStep::create_output, "cannot create f: Permission denied"},
      {IoStep::read, "cannot read f: Permission denied"},
      {IoStep::write, "cannot write f: Permission denied"},
      {IoStep::replace, "cannot replace f: Permission denied"},
      {IoStep::not_regular, "f: not a regular file -- skipped"},
      {IoStep::in_use, "f: in use by another pass -- unchanged"},
      {IoStep::not_owner, "f: belongs to another user -- unchanged"},
      {IoStep::gone, "f: removed while it was written"},
      {IoStep::source_gone, "f: removed while it was encoded; the encoded file is kept as fzelvo"},
      {IoStep::folder_sync, "f is replaced, but its folder could not be synced: Permission denied"},
      {IoStep::lock, "cannot lock f: Permission denied"},
      {IoStep::held_by_other, "f: in use by another program -- unchanged"},
      {IoStep::source_changed, "f: changed size while it was read -- not encoded"},
      {IoStep::source_replaced, "f: replaced by another file while it was read -- not encoded"},
      {IoStep::recheck_source, "cannot check f again before replacing it: Permission denied"},
      {IoStep::unknown, "f: Permission denied"},
  };
  for (const auto& c : cases) {
    IoError error(5);
    error.about("f", c.step, EACCES).keeping("fzelvo");
    EXPECT_EQ(describe(error), c.said);
  }
  // Without the system's reason, the pass's message; without a file, that
  // message alone.
  EXPECT_EQ(describe(IoError(101).about("f", IoStep::write)), "cannot write f: Disk full");
  EXPECT_EQ(describe(IoError(101)), "Disk full");
}

// A read that fails in the workers' loop is told as a read of the source,
// not as a write of the output.
TEST(CliUnit, AReadThatFailsInTheWorkersIsToldAsARead) {
  zelvo::testing::TempDir dir;
  zelvo::testing::write_file(dir / "src", zelvo::testing::random_bytes(4 * kBlockSize));
  zelvo::testing::RecordingFileSystem files;
  files.fault = [](const std::string& call) -> std::optional<long> {
    if (call.starts_with("read") && call.ends_with(" at " + std::to_string(2 * kBlockSize))) {
      return -EIO;
    }
    return std::nullopt;
  };
  TraceHost host(nullptr, Answer::yes);
  PassEnvironment environment;
  environment.file_system = &files;
  environment.cores = 2;
  try {
    sifrele(host, dir / "src", dir / "src.zvx", "k", environment);
    ADD_FAILURE() << "no error";
  } catch (const IoError& error) {
    EXPECT_EQ(describe(error), "cannot read " + (dir / "src") + ": Input/output error");
  }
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

// What a progress line writes to standard error (a pipe here) as it is
// moved to its first position, `stop` set or not.
std::string progress_drawn(bool stop) {
  std::atomic<bool> stopped{stop};
  TerminalHost host(Replace::never, true, stopped);
  host.start("a.bin", 10 * std::int64_t{kBlockSize});
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_NONBLOCK) != 0) return "no pipe";
  const int saved = ::dup(2);
  ::dup2(pipe_ends[1], 2);
  host.set_progress_position(0);
  clear_progress_line();  // as the next message would
  ::dup2(saved, 2);
  ::close(saved);
  ::close(pipe_ends[1]);
  char text[4096];
  const ssize_t got = ::read(pipe_ends[0], text, sizeof text);
  ::close(pipe_ends[0]);
  return got > 0 ? std::string(text, static_cast<std::size_t>(got)) : "";
}

// Once a stop is asked no progress line is drawn: the pass removes its
// temporary file before anything more goes to a console or terminal that
// may be going away (Windows gives a closed console's program a few
// seconds, and a write to it may not return).
TEST(CliUnit, NoProgressLineIsDrawnOnceAStopIsAsked) {
  EXPECT_NE(progress_drawn(false).find("a.bin"), std::string::npos);
  EXPECT_EQ(progress_drawn(true), "");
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

// A stop signal that another thread takes (the process's signal goes to
// any of them) ends the wait of a read on this one. In a process of its
// own: the stop, once asked, stays asked.
TEST(CliUnit, AStopSignalTakenOnAnotherThreadEndsTheWait) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(10);
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) ::_exit(2);
    const std::atomic<bool>& stop = stop_on_signals({SIGUSR1});
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    std::atomic<bool> blocked{false};
    // The reading thread blocks the signal, so that the main thread takes it.
    auto reading = std::async(std::launch::async, [&] {
      ::pthread_sigmask(SIG_BLOCK, &usr1, nullptr);
      blocked = true;
      return read_line(pipe_ends[0], &stop, 64);
    });
    while (!blocked.load()) std::this_thread::yield();
    ::kill(::getpid(), SIGUSR1);
    if (reading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) ::_exit(3);
    try {
      reading.get();
    } catch (const PassInterrupted&) {
      ::_exit(0);
    }
    ::_exit(4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: the read waited through the stop";
}

}  // namespace
}  // namespace zelvo::cli
