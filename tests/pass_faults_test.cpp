// What the pass does when the file system misbehaves, and the file names
// that must not fool it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/trace_host.h"
#include "engine/block_pipeline.h"
#include "engine/encoding_pass.h"
#include "engine/io_error.h"
#include "engine/pass_files.h"
#include "engine/stream_pass.h"
#include "engine/system/threads.h"
#include "tests/ordinary_user.h"
#include "tests/recording_file_system.h"
#include "tests/temp_dir.h"

namespace zelvo {
namespace {

using testing::read_file;
using testing::RecordingFileSystem;
using testing::write_file;
using testing::xor_reference;
namespace fs = std::filesystem;

constexpr std::size_t B = kBlockSize;

mode_t mode_of(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

struct stat link_status(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

bool has_call(const RecordingFileSystem& files, const std::string& call) {
  return std::find(files.calls.begin(), files.calls.end(), call) != files.calls.end();
}

// A tracing host that runs a hook at the pass's first status text, when
// the first block is written and the rest is still to come.
class HookedHost : public TraceHost {
 public:
  HookedHost(std::ostream* out, Answer answer, std::function<void()> hook)
      : TraceHost(out, answer), hook_(std::move(hook)) {}
  void draw_text(int x, int y, const std::string& text) override {
    if (hook_) std::exchange(hook_, nullptr)();
    TraceHost::draw_text(x, y, text);
  }

 private:
  std::function<void()> hook_;
};

bool run_pass(RecordingFileSystem& files, const std::string& source, const std::string& destination,
              const std::string& key = "key", Answer answer = Answer::yes) {
  TraceHost host(nullptr, answer);
  PassEnvironment environment;
  environment.file_system = &files;
  return sifrele(host, source, destination, key, environment);
}

struct Failure {
  int code = 0;
  std::string message;
};

Failure failure_of(RecordingFileSystem& files, const std::string& source,
                   const std::string& destination, Answer answer = Answer::yes) {
  try {
    run_pass(files, source, destination, "key", answer);
  } catch (const IoError& error) {
    return {error.code(), error.what()};
  }
  return {};
}

int error_code_of(RecordingFileSystem& files, const std::string& source,
                  const std::string& destination) {
  return failure_of(files, source, destination).code;
}

// Fails the n-th call (counted from 1) that starts with the prefix.
auto fail_nth(std::string prefix, int n, long result) {
  return [prefix, n, result, seen = 0](const std::string& call) mutable -> std::optional<long> {
    if (call.rfind(prefix, 0) == 0 && ++seen == n) return result;
    return std::nullopt;
  };
}

TEST(PassFaults, SameFileUnderAnotherNameIsWorkedInPlace) {
  struct Case {
    const char* how;
    std::string (*destination)(const testing::TempDir& dir);
    const char* replaced;  // the path that holds the output afterwards
  };
  const Case cases[] = {
      {"dot", [](const testing::TempDir& d) { return d.path().string() + "/./data"; }, "data"},
      {"double slash", [](const testing::TempDir& d) { return d.path().string() + "//data"; },
       "data"},
      {"symlink", [](const testing::TempDir& d) { return d / "link"; }, "data"},
      {"hard link", [](const testing::TempDir& d) { return d / "hard"; }, "hard"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    testing::TempDir dir;
    const std::string data = testing::random_bytes(3 * B + 11);
    write_file(dir / "data", data);
    fs::create_symlink(dir / "data", dir / "link");
    fs::create_hard_link(dir / "data", dir / "hard");
    RecordingFileSystem files;

    EXPECT_TRUE(run_pass(files, dir / "data", c.destination(dir)));

    EXPECT_EQ(read_file(dir / c.replaced), xor_reference(data, "key"));
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_FALSE(has_call(files, "open_or_create " + (dir / "data")));
    EXPECT_FALSE(has_call(files, "open " + (dir / "data")));
    EXPECT_FALSE(files.called("remove"));
    if (std::string(c.how) == "hard link") {
      EXPECT_EQ(read_file(dir / "data"), data);
    }
    EXPECT_EQ(std::count_if(fs::directory_iterator(dir.path()), fs::directory_iterator(),
                            [](auto&) { return true; }),
              3);
  }
}

TEST(PassFaults, InPlaceOutputIsPrivateThenSyncedOwnedModedRenamedOverAndClosed) {
  testing::TempDir dir;
  const std::string source = dir / "f";
  write_file(source, testing::random_bytes(2 * B));
  fs::permissions(source, static_cast<fs::perms>(0444));
  RecordingFileSystem files;
  std::vector<mode_t> modes_while_written;  // temporary file, then source
  files.fault = [&](const std::string& call) -> std::optional<long> {
    if (call.rfind("write", 0) == 0) {
      modes_while_written.push_back(mode_of(source + "zelvo"));
      modes_while_written.push_back(mode_of(source));
    }
    return std::nullopt;
  };

  ASSERT_TRUE(run_pass(files, source, source));

  // Private while written; the source only read, its mode never touched.
  for (std::size_t i = 0; i < modes_while_written.size(); i += 2) {
    EXPECT_EQ(modes_while_written[i], 0600u);
    EXPECT_EQ(modes_while_written[i + 1], 0444u);
  }
  EXPECT_TRUE(has_call(files, "open_read " + source));
  EXPECT_FALSE(has_call(files, "open " + source));
  EXPECT_EQ(mode_of(source), 0444u);
  const auto at = [&](const std::string& prefix) {
    const auto found =
        std::find_if(files.calls.begin(), files.calls.end(),
                     [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
    EXPECT_NE(found, files.calls.end()) << prefix;
    return found - files.calls.begin();
  };
  const std::string out = files.calls[static_cast<std::size_t>(at("sync "))].substr(5);
  EXPECT_LT(at("create_new " + source + "zelvo"), at("write"));
  EXPECT_LT(at("sync "), at("take_permissions " + out));
  EXPECT_LT(at("take_permissions " + out), at("rename " + source + "zelvo " + source));
  EXPECT_LT(at("rename"), at("sync_folder " + dir.path().string()));
  EXPECT_LT(at("sync_folder"), at("close " + out));
  EXPECT_FALSE(files.called("remove"));
  EXPECT_EQ(files.open_files, 0);
}

// In place the output is synced before it takes the source's name: its
// writeback starts as each 8 MiB is written, so that the final sync waits
// for the tail alone. A new output is not synced, nor written back early.
// Where an open file cannot be renamed over (Windows, wine), every file
// the pass holds is let go of just before the rename, after every check,
// and nothing is touched after it.
TEST(PassFaults, WhereOpenFilesCannotBeRenamedOverTheyAreClosedJustBeforeTheRename) {
  testing::TempDir dir;
  const std::string source = dir / "f";
  const std::string other = dir / "g";
  const std::string data = testing::random_bytes(2 * B + 5);
  write_file(source, data);
  write_file(other, "old");
  for (const std::string& destination : {source, other}) {
    SCOPED_TRACE(destination);
    RecordingFileSystem files;
    files.renames_open_files_ = false;
    ASSERT_TRUE(run_pass(files, source, destination));
    EXPECT_EQ(files.open_files, 0);
    const auto rename = std::find_if(files.calls.begin(), files.calls.end(),
                                     [](const auto& call) { return call.starts_with("rename "); });
    ASSERT_NE(rename, files.calls.end());
    const long closes_after = std::count_if(
        rename, files.calls.end(), [](const auto& call) { return call.starts_with("close "); });
    EXPECT_EQ(closes_after, 0);
    const long checks_before = std::count_if(files.calls.begin(), rename, [&](const auto& call) {
      return call == "status " + destination;
    });
    EXPECT_GE(checks_before, 1);
  }
  EXPECT_EQ(read_file(source), xor_reference(data, "key"));
  EXPECT_EQ(read_file(other), data);
}

TEST(PassFaults, InPlaceTheWritebackStartsAsTheOutputIsWritten) {
  if (usable_cores() < 2) GTEST_SKIP() << "on one core the pass runs no workers";
  for (const bool in_place : {true, false}) {
    SCOPED_TRACE(in_place ? "in place" : "a new output");
    testing::TempDir dir;
    const std::string data = testing::random_bytes(128 * B + 5);
    write_file(dir / "src", data);
    RecordingFileSystem files;
    files.fault = [](const std::string& call) -> std::optional<long> {
      if (call.starts_with("start_writeback")) return -EIO;  // only a hint: no error
      return std::nullopt;
    };
    const std::string destination = in_place ? dir / "src" : dir / "dst";
    EXPECT_TRUE(run_pass(files, dir / "src", destination));
    EXPECT_EQ(read_file(destination), xor_reference(data, "key"));
    std::vector<std::string> stretches;  // each 8 MiB once it is whole
    for (const std::string& call : files.calls) {
      if (call.starts_with("start_writeback")) stretches.push_back(call.substr(call.find(" at ")));
    }
    const std::vector<std::string> each_8_mib{" at 0 for 8388608", " at 8388608 for 8388608"};
    EXPECT_EQ(stretches, in_place ? each_8_mib : std::vector<std::string>());
  }
}

TEST(PassFaults, AnErrorClosesEverythingAndKeepsTheSourceWhole) {
  enum Mode { in_place, to_another_file };
  struct Case {
    const char* prefix;
    int nth;
    long result;
    int code;
    const char* message;
    std::vector<Mode> modes;
  };
  const std::vector<Mode> all{in_place, to_another_file};
  const Case cases[] = {
      {"read", 2, -EIO, 1117, "I/O error 1117: Input/output error", all},
      {"write", 2, -ENOSPC, 101, "Disk full", all},
      {"write", 1, 100, 101, "Disk full", all},  // short, without an error
      {"lock", 1, -EWOULDBLOCK, 32, "I/O error 32", all},
      {"lock", 2, -EWOULDBLOCK, 32, "I/O error 32", all},
      {"lock", 1, -EIO, 1117, "I/O error 1117: Input/output error", all},  // not "no locks here"
      {"reserve", 1, -EIO, 1117, "I/O error 1117: Input/output error", all},
      {"sync ", 1, -EIO, 1117, "I/O error 1117: Input/output error", {in_place}},
      {"take_permissions", 1, -EPERM, 5, "File access denied", {in_place}},
      {"close", 1, -EIO, 1117, "I/O error 1117: Input/output error", {to_another_file}},
      {"close", 2, -EIO, 1117, "I/O error 1117: Input/output error", {to_another_file}},
      {"rename", 1, -EXDEV, 17, "I/O error 17: Invalid cross-device link", all},
  };
  const char* const names[] = {" in place", " to another file"};
  for (Mode mode : all) {
    for (const Case& c : cases) {
      if (std::find(c.modes.begin(), c.modes.end(), mode) == c.modes.end()) continue;
      SCOPED_TRACE(std::string(c.prefix) + " " + std::to_string(c.nth) + names[mode]);
      testing::TempDir dir;
      const std::string source = dir / "src";
      const std::string destination = mode == in_place ? source : dir / "dst";
      const std::string data = testing::random_bytes(2 * B + 1);
      write_file(source, data);
      fs::permissions(source, static_cast<fs::perms>(0444));
      RecordingFileSystem files;
      files.fault = fail_nth(c.prefix, c.nth, c.result);
      TraceHost host(nullptr, Answer::yes);
      PassEnvironment environment{&files, {}};
      Failure failure;
      try {
        sifrele(host, source, destination, "key", environment);
      } catch (const IoError& error) {
        failure = {error.code(), error.what()};
      }

      EXPECT_EQ(failure.code, c.code);
      EXPECT_EQ(failure.message, c.message);
      EXPECT_EQ(files.open_files, 0);
      EXPECT_EQ(read_file(source), data);
      EXPECT_EQ(mode_of(source), 0444u);
      EXPECT_FALSE(fs::exists(destination + "zelvo"));
      // Never half-written under its name.
      if (mode == to_another_file) {
        EXPECT_FALSE(fs::exists(destination));
      }
    }
  }
}

// Some file systems (NFS without its lock service) refuse every lock: the
// pass then goes on unlocked.
TEST(PassFaults, ALockTheFileSystemRefusesLetsThePassGoOn) {
  for (const long refusal : {-ENOLCK, -EOPNOTSUPP}) {
    for (const bool in_place : {true, false}) {
      SCOPED_TRACE(std::to_string(refusal) + (in_place ? " in place" : " to another file"));
      testing::TempDir dir;
      const std::string data = testing::random_bytes(2 * B + 1);
      write_file(dir / "src", data);
      write_file(dir / "dst", "old");  // replaced, so that its lock is taken too
      RecordingFileSystem files;
      files.fault = [&](const std::string& call) -> std::optional<long> {
        if (call.starts_with("lock")) return refusal;
        return std::nullopt;
      };
      const std::string destination = in_place ? dir / "src" : dir / "dst";
      EXPECT_TRUE(run_pass(files, dir / "src", destination));
      EXPECT_EQ(read_file(destination), xor_reference(data, "key"));
      EXPECT_GE(std::count_if(files.calls.begin(), files.calls.end(),
                              [](const std::string& call) { return call.starts_with("lock"); }),
                2);
    }
  }
}

// The pass's own threads, by name: a sanitizer's helper threads come and go
// as they like.
std::size_t pass_threads_running() {
  std::size_t count = 0;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::string name = read_file((task.path() / "comm").string());
    if (name.starts_with(kPassThreadName)) ++count;
  }
  return count;
}

// Reading runs ahead of writing: a failure of either side still ends the
// pass in block order, with every earlier block written and no thread left.
TEST(PassFaults, AFailureOfOneSideWhileTheOtherIsAheadEndsThePassInBlockOrder) {
  if (usable_cores() < 2) GTEST_SKIP() << "on one core the pass runs no workers";
  struct Case {
    const char* what;
    const char* failing;
    int nth;
    long result;
    const char* slowed;  // the side held back, so that the other runs ahead
    int code;
    std::size_t blocks_written;
    const char* also_failing = "";  // a second failure, on a neighbouring block
    int also_nth = 0;
  };
  const Case cases[] = {
      {"read of block 4, writing behind", "read", 4, -EIO, "write", 1117, 3},
      {"write of block 2, reading ahead", "write", 2, -ENOSPC, "", 101, 1},
      {"short write of block 3, reading ahead", "write", 3, 7, "", 101, 2},
      // Both workers at once: the lower block's failure is the one reported.
      {"write of block 2 and read of block 3", "write", 2, -ENOSPC, "", 101, 1, "read", 3},
      {"read of block 3 and write of block 2", "read", 3, -EIO, "", 101, 1, "write", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    const std::string data = testing::random_bytes(8 * B + 3);
    write_file(dir / "src", data);
    RecordingFileSystem files;
    // Two workers read and write at once, so a call is picked by its
    // block's offset.
    const auto failing = [](const std::string& what, int block, long result) {
      const std::string at = " at " + std::to_string(static_cast<std::size_t>(block - 1) * B);
      return [what, at, result](const std::string& call) -> std::optional<long> {
        if (!what.empty() && call.starts_with(what) && call.ends_with(at)) return result;
        return std::nullopt;
      };
    };
    auto failure = failing(c.failing, c.nth, c.result);
    auto second_failure =
        failing(c.also_failing, c.also_nth, c.also_failing == std::string("read") ? -EIO : -ENOSPC);
    const std::string slowed = c.slowed;
    std::string written;  // the output as it stood when the pass gave up
    files.fault = [&](const std::string& call) -> std::optional<long> {
      if (!slowed.empty() && call.starts_with(slowed)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      if (call == "remove " + (dir / "dstzelvo")) written = read_file(dir / "dstzelvo");
      if (auto result = failure(call)) return result;
      return *c.also_failing ? second_failure(call) : std::nullopt;
    };

    EXPECT_EQ(error_code_of(files, dir / "src", dir / "dst"), c.code);

    // Blocks after the failed one may have been written too: the file goes.
    EXPECT_EQ(written.substr(0, c.blocks_written * B),
              xor_reference(data, "key").substr(0, c.blocks_written * B));
    EXPECT_FALSE(fs::exists(dir / "dst"));
    EXPECT_EQ(files.open_files, 0);
    // A joined thread may stay listed for a moment while the kernel ends it.
    for (int wait = 0; wait < 1000 && pass_threads_running() != 0; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(pass_threads_running(), 0u);
  }
}

// Through a temporary file, the output appears whole or not at all, and a
// file it replaces keeps its mode; an interruption cleans up like an error.
TEST(PassFaults, ThroughATemporaryFileTheOutputAppearsOnlyWhenComplete) {
  for (bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "replacing a file" : "a new file");
    testing::TempDir dir;
    const std::string data = testing::random_bytes(3 * B);
    write_file(dir / "src", data);
    if (existing) {
      write_file(dir / "dst", "old");
      fs::permissions(dir / "dst", static_cast<fs::perms>(0604));
    }
    std::atomic<bool> interrupted{false};
    bool visible_while_written = false;
    HookedHost host(nullptr, Answer::yes, [&] {
      visible_while_written = existing ? read_file(dir / "dst") != "old" : fs::exists(dir / "dst");
      interrupted = true;
    });
    PassEnvironment environment;
    environment.interrupted = &interrupted;
    EXPECT_THROW(sifrele(host, dir / "src", dir / "dst", "k", environment), PassInterrupted);
    EXPECT_FALSE(visible_while_written);
    EXPECT_FALSE(fs::exists(dir / "dstzelvo"));
    EXPECT_EQ(fs::exists(dir / "dst"), existing);

    interrupted = false;
    TraceHost plain(nullptr, Answer::yes);
    ASSERT_TRUE(sifrele(plain, dir / "src", dir / "dst", "k", environment));
    EXPECT_EQ(read_file(dir / "dst"), xor_reference(data, "k"));
    if (existing) {
      EXPECT_EQ(mode_of(dir / "dst"), 0604u);
    }
    EXPECT_FALSE(fs::exists(dir / "dstzelvo"));
  }
}

// Replacing a file that only its owner may read, the new text is never
// readable by others on the way, whatever its source's mode; and a
// leftover that cannot be removed says why.
TEST(PassFaults, AnOutputIsNeverWiderThanWhatItReplacesAndALeftoverSaysWhyItStays) {
  testing::TempDir dir;
  write_file(dir / "src", "plain text");
  fs::permissions(dir / "src", static_cast<fs::perms>(0644));
  write_file(dir / "dst", "old");
  fs::permissions(dir / "dst", static_cast<fs::perms>(0600));
  RecordingFileSystem files;
  std::vector<mode_t> while_written;
  files.fault = [&](const std::string& call) -> std::optional<long> {
    if (call.starts_with("write")) while_written.push_back(mode_of(dir / "dstzelvo"));
    return std::nullopt;
  };
  EXPECT_TRUE(run_pass(files, dir / "src", dir / "dst"));
  ASSERT_FALSE(while_written.empty());
  for (const mode_t mode : while_written) EXPECT_EQ(mode, 0600u);
  EXPECT_EQ(mode_of(dir / "dst"), 0600u);

  write_file(dir / "srczelvo", "leftover");
  RecordingFileSystem refusing;
  refusing.fault = [&](const std::string& call) -> std::optional<long> {
    if (call == "remove " + (dir / "srczelvo")) return -EACCES;
    return std::nullopt;
  };
  try {
    run_pass(refusing, dir / "src", dir / "src");
    ADD_FAILURE() << "no error";
  } catch (const IoError& error) {
    EXPECT_EQ(error.code(), 5);
    EXPECT_EQ(error.cause(), EACCES);
    EXPECT_EQ(error.path(), dir / "srczelvo");
  }
  EXPECT_EQ(read_file(dir / "srczelvo"), "leftover");
  EXPECT_EQ(read_file(dir / "src"), "plain text");
}

// A stop asked for during the last turn, once every byte is written, is too
// late to undo anything: the pass completes (in place as well), and one
// asked for a turn earlier stops it.
TEST(PassFaults, AStopAskedForOnceTheLastBlockIsWrittenLetsThePassComplete) {
  for (const bool in_place : {false, true}) {
    for (const int asked_at_turn : {2, 3}) {  // two blocks: turns 1 and 2 carry them, 3 is empty
      SCOPED_TRACE(std::to_string(asked_at_turn) + (in_place ? " in place" : ""));
      testing::TempDir dir;
      const std::string data = testing::random_bytes(2 * B);
      write_file(dir / "src", data);
      const std::string destination = in_place ? dir / "src" : dir / "dst";
      std::atomic<bool> interrupted{false};
      int turn = 0;
      struct CountingHost : TraceHost {
        std::function<void()> on_text;
        CountingHost() : TraceHost(nullptr, Answer::yes) {}
        void draw_text(int x, int y, const std::string& text) override {
          on_text();
          TraceHost::draw_text(x, y, text);
        }
      } host;
      host.on_text = [&] {
        if (++turn == asked_at_turn) interrupted = true;
      };
      PassEnvironment environment;
      environment.interrupted = &interrupted;
      bool completed = false;
      try {
        completed = sifrele(host, dir / "src", destination, "k", environment);
      } catch (const PassInterrupted&) {
      }
      EXPECT_EQ(completed, asked_at_turn == 3);
      EXPECT_EQ(read_file(destination), completed  ? xor_reference(data, "k")
                                        : in_place ? data
                                                   : "");
      EXPECT_FALSE(fs::exists(destination + "zelvo"));
    }
  }
}

// Some file systems give fewer bytes than asked for before the end (1000
// here): the key must go on from wherever each read stopped.
TEST(PassFaults, ShortReadsInTheMiddleOfAFileGiveTheRightBytes) {
  testing::TempDir dir;
  const std::string data = testing::random_bytes(3 * B + 17);
  write_file(dir / "src", data);
  RecordingFileSystem files;
  files.read_cap = 1000;
  EXPECT_TRUE(run_pass(files, dir / "src", dir / "dst", "abc"));
  EXPECT_EQ(read_file(dir / "dst"), xor_reference(data, "abc"));
}

// Waits until `done` holds: a sign that another worker got there.
void wait_until(const std::function<bool()>& done) {
  while (!done()) std::this_thread::yield();
}

std::string at_block(std::size_t block) {
  return " at " + std::to_string(block * B);
}

// The first estimate times block 0 alone, from just before its read to just
// after its write: a slow disk shows in it, the other worker's writes do not.
TEST(PassFaults, TheFirstEstimateTimesBlockZeroAlone) {
  if (usable_cores() < 2) GTEST_SKIP() << "on one core the pass runs no workers";
  struct Case {
    const char* what;
    std::function<double(const std::string& write)> seconds;  // what a write takes
    const char* first_text;
  };
  const Case cases[] = {
      {"block 0's write slow",
       [](const std::string& write) { return write.ends_with(at_block(0)) ? 3.0 : 0.0; },
       "   10 Saniye Kaldi   "},  // 3 blocks of 3 s each, + 1 s
      {"every write slow", [](const std::string&) { return 3.0; }, "   10 Saniye Kaldi   "},
      {"the other worker's writes slow",
       [](const std::string& write) {
         return write.ends_with(at_block(1)) || write.ends_with(at_block(3)) ? 100.0 : 0.0;
       },
       "    1 Saniye Kaldi   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    write_file(dir / "src", testing::random_bytes(3 * B));
    RecordingFileSystem files;
    std::atomic<double> now{0};
    std::atomic<int> readings{0};
    files.before = [&](const std::string& call) {
      // The other worker's writes come once block 0 is timed, however the
      // threads are scheduled.
      if (call.starts_with("write") && !call.ends_with(at_block(0))) {
        wait_until([&] { return readings.load() >= 2; });
      }
    };
    files.fault = [&](const std::string& call) -> std::optional<long> {
      if (call.starts_with("write")) now = now + c.seconds(call) / 86400;
      return std::nullopt;
    };
    std::ostringstream trace;
    TraceHost host(&trace, Answer::yes);
    PassEnvironment environment{&files, [&] {
                                  ++readings;
                                  return now.load();
                                }};
    ASSERT_TRUE(sifrele(host, dir / "src", dir / "dst", "k", environment));
    const std::string drawn = trace.str().substr(trace.str().find("draw 14 273 |"));
    EXPECT_TRUE(drawn.starts_with("draw 14 273 |" + std::string(c.first_text) + "|")) << drawn;
  }
}

// Each worker writes as soon as its block is encoded: blocks written out
// of order still give the exact output, and the host's turns follow the
// written prefix, in order; a later block's failure while an earlier one
// is still being written ends the pass once the earlier one is written.
TEST(PassFaults, BlocksWrittenOutOfOrderGiveTheExactOutputAndTurnsInOrder) {
  if (usable_cores() < 2) GTEST_SKIP() << "on one core the pass runs no workers";
  for (const bool later_fails : {false, true}) {
    SCOPED_TRACE(later_fails ? "a later block fails" : "out of order");
    testing::TempDir dir;
    const std::string data = testing::random_bytes(5 * B + 9);
    write_file(dir / "src", data);
    RecordingFileSystem files;
    std::atomic<bool> ahead{false};  // worker 1 is past block 1
    files.before = [&](const std::string& call) {
      if (call.starts_with("write") && call.ends_with(at_block(0))) {
        wait_until([&] { return ahead.load(); });
      }
    };
    files.fault = [&](const std::string& call) -> std::optional<long> {
      if (later_fails && call.starts_with("write") && call.ends_with(at_block(1))) {
        ahead = true;
        return -EIO;
      }
      if (call.starts_with("read") && call.ends_with(at_block(3))) ahead = true;
      return std::nullopt;
    };
    std::ostringstream trace;
    TraceHost host(&trace, Answer::yes);
    PassEnvironment environment;
    environment.file_system = &files;
    int code = 0;
    try {
      EXPECT_TRUE(sifrele(host, dir / "src", dir / "dst", "k", environment));
    } catch (const IoError& error) {
      code = error.code();
    }
    std::vector<int> positions;
    std::istringstream lines(trace.str());
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("setpos ")) positions.push_back(std::stoi(line.substr(7)));
    }
    if (later_fails) {
      EXPECT_EQ(code, 1117);                      // the Windows code of the same failure
      EXPECT_EQ(positions, std::vector<int>{0});  // block 0 was written, block 1 was not
      EXPECT_FALSE(fs::exists(dir / "dst"));
    } else {
      EXPECT_EQ(read_file(dir / "dst"), xor_reference(data, "k"));
      EXPECT_EQ(positions, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 0}));
    }
    EXPECT_FALSE(fs::exists(dir / "dstzelvo"));
  }
}

// The output's room is reserved before the first write: a disk without it
// fails at once, with nothing written; a file system that cannot reserve
// is written all the same.
TEST(PassFaults, RoomForTheOutputIsReservedBeforeAnythingIsWritten) {
  struct Case {
    long reserved;
    int code;
  };
  for (const Case& c : {Case{-ENOSPC, 101}, Case{-EDQUOT, 101}, Case{-EIO, 1117},
                        Case{-EOPNOTSUPP, 0}, Case{-ENOSYS, 0}}) {
    SCOPED_TRACE(c.reserved);
    testing::TempDir dir;
    const std::string data = testing::random_bytes(3 * B + 1);
    write_file(dir / "src", data);
    RecordingFileSystem files;
    files.fault = [&](const std::string& call) -> std::optional<long> {
      if (call.starts_with("reserve")) return c.reserved;
      return std::nullopt;
    };
    EXPECT_EQ(error_code_of(files, dir / "src", dir / "dst"), c.code);
    EXPECT_EQ(files.called("write"), c.code == 0);
    EXPECT_EQ(fs::exists(dir / "dst"), c.code == 0);
    EXPECT_FALSE(fs::exists(dir / "dstzelvo"));
  }
}

TEST(PassFaults, ReadOnlyDestinationIsNotAskedAboutAndRefused) {
  testing::TempDir dir;
  write_file(dir / "src", "abc");
  write_file(dir / "dst", "old");
  RecordingFileSystem files;
  // As a user without the write right would see it (tests may run as root).
  files.fault = [&](const std::string& call) -> std::optional<long> {
    if (call == "open " + (dir / "dst") || call == "open_or_create " + (dir / "dst")) {
      return -EACCES;
    }
    return std::nullopt;
  };
  TraceHost host(nullptr, Answer::cancel);  // would refuse, were it asked
  PassEnvironment environment{&files, {}};
  try {
    sifrele(host, dir / "src", dir / "dst", "k", environment);
    ADD_FAILURE() << "no error";
  } catch (const IoError& error) {
    EXPECT_EQ(error.code(), 5);
  }
  EXPECT_EQ(read_file(dir / "dst"), "old");
}

TEST(PassFaults, SourceThatIsNoRegularFileIsRefusedBeforeAnythingHappens) {
  testing::TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir / "folder");
  for (const std::string& source : {dir / "fifo", dir / "folder", std::string("/dev/zero")}) {
    SCOPED_TRACE(source);
    RecordingFileSystem files;
    EXPECT_EQ(error_code_of(files, source, dir / "out"), 5);
    EXPECT_FALSE(files.called("open_read"));  // a FIFO's open could hang or wake a writer
    EXPECT_FALSE(files.called("open_or_create"));
    EXPECT_FALSE(files.called("create_new"));
    EXPECT_FALSE(files.called("take_permissions"));
    EXPECT_FALSE(fs::exists(dir / "out"));
  }
}

TEST(PassFaults, DestinationThatIsNoRegularFileIsRefusedBeforeAnythingIsCreated) {
  testing::TempDir dir;
  write_file(dir / "src", "abc");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_symlink(dir / "fifo", dir / "to-fifo");
  fs::create_directory(dir / "folder");
  for (const std::string& destination :
       {dir / "fifo", dir / "to-fifo", dir / "folder", std::string("/dev/null")}) {
    SCOPED_TRACE(destination);
    RecordingFileSystem files;
    EXPECT_EQ(error_code_of(files, dir / "src", destination), 5);
    EXPECT_FALSE(files.called("open "));
    EXPECT_FALSE(files.called("open_or_create"));
    EXPECT_EQ(files.open_files, 0);
  }
}

// A leftover under the temporary name may be a link that anyone who can
// write the folder planted: Yes removes the name and nothing else.
TEST(PassFaults, LeftoverTemporaryNameLosesNothingWhateverItIs) {
  struct Case {
    const char* what;
    void (*plant)(const testing::TempDir& dir);
    bool asked;
    int code;
  };
  const Case cases[] = {
      {"hard link to the source",
       [](const testing::TempDir& d) { fs::create_hard_link(d / "src", d / "srczelvo"); }, true, 0},
      {"symlink to the source",
       [](const testing::TempDir& d) { fs::create_symlink(d / "src", d / "srczelvo"); }, true, 0},
      {"symlink to another file",
       [](const testing::TempDir& d) { fs::create_symlink(d / "other", d / "srczelvo"); }, true, 0},
      {"world-readable file",
       [](const testing::TempDir& d) {
         write_file(d / "srczelvo", "leftover");
         fs::permissions(d / "srczelvo", static_cast<fs::perms>(0666));
       },
       true, 0},
      // Cannot be opened, so not asked about: the output takes a free name
      // beside it, and the link stays.
      {"dangling symlink",
       [](const testing::TempDir& d) { fs::create_symlink(d / "absent", d / "srczelvo"); }, false,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    const std::string data = testing::random_bytes(2 * B + 5);
    write_file(dir / "src", data);
    write_file(dir / "other", "somebody else's");
    c.plant(dir);
    RecordingFileSystem files;
    std::vector<struct stat> while_written;
    files.fault = [&](const std::string& call) -> std::optional<long> {
      if (call.rfind("write", 0) == 0) while_written.push_back(link_status(dir / "srczelvo"));
      return std::nullopt;
    };
    std::ostringstream trace;
    TraceHost host(&trace, Answer::yes);
    PassEnvironment environment{&files, {}};
    int code = 0;
    try {
      EXPECT_TRUE(sifrele(host, dir / "src", dir / "src", "key", environment));
    } catch (const IoError& error) {
      code = error.code();
    }

    EXPECT_EQ(code, c.code);
    EXPECT_EQ(trace.str().find("ask") != std::string::npos, c.asked);
    EXPECT_EQ(read_file(dir / "other"), "somebody else's");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "src")));
    EXPECT_EQ(read_file(dir / "src"), code == 0 ? xor_reference(data, "key") : data);
    for (const struct stat& st : while_written) {
      if (!c.asked) break;  // the name was never this pass's
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_mode & 07777, 0600u);
      EXPECT_EQ(st.st_nlink, 1u);
    }
    if (!c.asked) {
      EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "srczelvo")));
    }
    EXPECT_EQ(files.open_files, 0);
  }
}

// Anyone who may write the output's folder (a shared one such as /tmp)
// can plant a link at its name, before the pass or while it runs: the link
// is replaced, and what it points to, the source included, is never
// written.
TEST(PassFaults, ALinkPlantedAtTheOutputNameIsReplacedNeverWrittenThrough) {
  struct Case {
    const char* what;
    bool before;         // planted before the pass, else just before the output is created
    const char* target;  // what the link points to
    bool asked;
  };
  const Case cases[] = {
      {"before, to another file", true, "victim", true},
      {"before, to nothing", true, "absent", true},
      {"while it runs, to another file", false, "victim", false},
      {"while it runs, to the source", false, "src", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    const std::string data = testing::random_bytes(2 * B + 7);
    write_file(dir / "src", data);
    write_file(dir / "victim", "somebody's important file");
    const auto plant = [&] { fs::create_symlink(dir / c.target, dir / "src.zvx"); };
    if (c.before) plant();
    RecordingFileSystem files;
    files.fault = [&](const std::string& call) -> std::optional<long> {
      if (!c.before && call.starts_with("create_new")) plant();
      return std::nullopt;
    };
    std::ostringstream trace;
    TraceHost host(&trace, Answer::yes);
    PassEnvironment environment{&files, {}};

    EXPECT_TRUE(sifrele(host, dir / "src", dir / "src.zvx", "key", environment));

    EXPECT_EQ(trace.str().find("ask") != std::string::npos, c.asked);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "src.zvx")));
    EXPECT_EQ(read_file(dir / "src.zvx"), xor_reference(data, "key"));
    EXPECT_EQ(read_file(dir / "victim"), "somebody's important file");
    EXPECT_EQ(read_file(dir / "src"), data);
    EXPECT_FALSE(has_call(files, "open " + (dir / "src.zvx")));
  }
  // Answered No, the link stays as it was.
  testing::TempDir dir;
  write_file(dir / "src", "plain");
  fs::create_symlink(dir / "victim", dir / "src.zvx");
  RecordingFileSystem files;
  EXPECT_FALSE(run_pass(files, dir / "src", dir / "src.zvx", "key", Answer::no));
  EXPECT_EQ(fs::read_symlink(dir / "src.zvx"), dir / "victim");
  EXPECT_FALSE(fs::exists(dir / "src.zvxzelvo"));
}

// A source or an existing output swapped for a FIFO after the checks of
// the plan is refused once opened, before anything is created or written.
TEST(PassFaults, AFileSwappedForAFifoAfterThePlanIsRefused) {
  for (const char* swapped : {"src", "dst"}) {
    SCOPED_TRACE(swapped);
    testing::TempDir dir;
    write_file(dir / "src", "abc");
    write_file(dir / "dst", "old");
    const std::string path = dir / swapped;
    RecordingFileSystem files;
    files.fault = [&](const std::string& call) -> std::optional<long> {
      if (call == "open_read " + path || call == "open " + path) {
        fs::remove(path);
        ::mkfifo(path.c_str(), 0600);
      }
      return std::nullopt;
    };
    std::ostringstream trace;
    TraceHost host(&trace, Answer::yes);
    PassEnvironment environment{&files, {}};
    try {
      sifrele(host, dir / "src", dir / "dst", "key", environment);
      ADD_FAILURE() << "no error";
    } catch (const IoError& error) {
      EXPECT_EQ(error.code(), 5);
    }
    EXPECT_EQ(trace.str().find("ask"), std::string::npos);
    EXPECT_FALSE(files.called("create_new"));
    EXPECT_FALSE(files.called("write"));
    EXPECT_EQ(files.open_files, 0);
  }
}

// In place, the source's name may be given to another file while the pass
// reads the old one (a second pass that renamed its result over it): that
// file is not replaced by an output of the old contents.
TEST(PassFaults, InPlaceASourceNameThatNoLongerNamesTheReadFileIsNotReplaced) {
  testing::TempDir dir;
  const std::string data = testing::random_bytes(2 * B + 3);
  write_file(dir / "src", data);
  RecordingFileSystem files;
  files.fault = [&](const std::string& call) -> std::optional<long> {
    if (call.starts_with("sync ")) {
      write_file(dir / "newer", "another pass's result");
      fs::rename(dir / "newer", dir / "src");
    }
    return std::nullopt;
  };
  try {
    run_pass(files, dir / "src", dir / "src");
    ADD_FAILURE() << "no error";
  } catch (const IoError& error) {
    EXPECT_EQ(error.code(), 32);
  }
  EXPECT_EQ(read_file(dir / "src"), "another pass's result");
  EXPECT_FALSE(fs::exists(dir / "srczelvo"));
  EXPECT_FALSE(files.called("rename"));
  EXPECT_EQ(files.open_files, 0);
}

// A name of up to 255 bytes has no room for the suffix: its temporary file
// gets a shorter name, the same for the same file, so that a leftover of an
// earlier pass is still found and asked about.
// In place, a source that another program (one that takes no lock) makes
// longer while it is read is not replaced: its new end would be lost.
TEST(PassFaults, InPlaceASourceThatGrowsMidwayIsNotReplaced) {
  for (const std::size_t size : {std::size_t{100}, 3 * B}) {  // the plain loop and the workers
    SCOPED_TRACE(size);
    testing::TempDir dir;
    const std::string data = testing::random_bytes(size);
    write_file(dir / "src", data);
    HookedHost host(nullptr, Answer::yes, [&] {
      std::ofstream(dir / "src", std::ios::binary | std::ios::app) << "appended";
    });
    try {
      sifrele(host, dir / "src", dir / "src", "k");
      ADD_FAILURE() << "no error";
    } catch (const IoError& error) {
      EXPECT_EQ(error.code(), kFileInUse);
    }
    EXPECT_EQ(read_file(dir / "src"), data + "appended");
    EXPECT_FALSE(fs::exists(dir / "srczelvo"));
  }
}

// In place, a source removed while it is read is not found at the end:
// the complete output is all that is left of it and stays under its
// temporary name.
TEST(PassFaults, InPlaceASourceRemovedMidwayKeepsTheOutputUnderItsTemporaryName) {
  testing::TempDir dir;
  const std::string data = testing::random_bytes(2 * B + 3);
  write_file(dir / "src", data);
  RecordingFileSystem files;
  files.fault = [&](const std::string& call) -> std::optional<long> {
    if (call.starts_with("sync ")) fs::remove(dir / "src");
    return std::nullopt;
  };
  try {
    run_pass(files, dir / "src", dir / "src");
    ADD_FAILURE() << "no error";
  } catch (const IoError& error) {
    EXPECT_EQ(error.code(), 2);
    EXPECT_STREQ(error.what(), "File not found");
    EXPECT_EQ(error.path(), dir / "src");
    EXPECT_EQ(error.kept(), dir / "srczelvo");
  }
  EXPECT_EQ(read_file(dir / "srczelvo"), xor_reference(data, "key"));
  EXPECT_EQ(files.open_files, 0);
}

// In place, the folder's sync after the rename is reported: the file is
// replaced, but its new name may not survive a crash.
TEST(PassFaults, InPlaceAFailedFolderSyncAfterTheRenameIsReported) {
  testing::TempDir dir;
  write_file(dir / "src", "plain");
  RecordingFileSystem files;
  files.fault = fail_nth("sync_folder", 1, -EIO);
  try {
    run_pass(files, dir / "src", dir / "src");
    ADD_FAILURE() << "no error";
  } catch (const IoError& error) {
    EXPECT_EQ(error.step(), IoStep::folder_sync);
    EXPECT_EQ(error.cause(), EIO);
  }
  EXPECT_EQ(read_file(dir / "src"), xor_reference("plain", "key"));
  EXPECT_FALSE(fs::exists(dir / "srczelvo"));
  EXPECT_EQ(files.open_files, 0);
}

TEST(PassFaults, ANameTooLongForTheSuffixIsStillDoneInPlace) {
  for (const std::size_t length : {250u, 251u, 255u}) {
    SCOPED_TRACE(length);
    testing::TempDir dir;
    const std::string source = dir / std::string(length, 'n');
    const std::string data = testing::random_bytes(B + 5);
    write_file(source, data);
    const std::string temporary = temporary_path(source);
    EXPECT_LE(fs::path(temporary).filename().string().size(), 255u);
    EXPECT_EQ(fs::path(temporary).parent_path(), dir.path());
    EXPECT_EQ(temporary == source + "zelvo", length <= 250);

    RecordingFileSystem files;
    EXPECT_TRUE(run_pass(files, source, source));
    EXPECT_EQ(read_file(source), xor_reference(data, "key"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    write_file(temporary, "leftover");
    EXPECT_FALSE(run_pass(files, source, source, "key", Answer::no));
    EXPECT_EQ(read_file(source), xor_reference(data, "key"));
  }
  // A destination whose name no folder takes is refused before anything is
  // read or created.
  testing::TempDir dir;
  write_file(dir / "src", "plain");
  RecordingFileSystem files;
  EXPECT_EQ(failure_of(files, dir / "src", dir / std::string(256, 'n')).code, 3);
  EXPECT_FALSE(files.called("read"));
  EXPECT_FALSE(files.called("create_new"));
  // However deep its folder, the temporary file stays beside its name.
  const std::string deep = "/" + std::string(200, 'd') + "/" + std::string(40, 'e') + "/";
  for (const std::size_t length : {10u, 250u, 255u}) {
    const std::string destination = deep + std::string(length, 'n');
    EXPECT_EQ(fs::path(temporary_path(destination)).parent_path(),
              fs::path(destination).parent_path());
    EXPECT_LE(fs::path(temporary_path(destination)).filename().string().size(), 255u);
  }
  // Two long names that differ only past the part kept get two names.
  EXPECT_NE(temporary_path("/d/" + std::string(254, 'n') + "a"),
            temporary_path("/d/" + std::string(254, 'n') + "b"));
}

// Never replacing is kept to the end: a file that takes the output's name
// while the pass runs stays, and the pass ends with "File exists".
TEST(PassFaults, NeverReplaceHoldsAgainstAFileThatAppearsMidway) {
  testing::TempDir dir;
  write_file(dir / "src", testing::random_bytes(2 * B));
  RecordingFileSystem files;
  files.fault = [&](const std::string& call) -> std::optional<long> {
    if (call.starts_with("rename")) write_file(dir / "dst", "came meanwhile");
    return std::nullopt;
  };
  TraceHost host(nullptr, Answer::no);
  PassEnvironment environment{&files, {}};
  environment.never_replace = true;
  try {
    sifrele(host, dir / "src", dir / "dst", "k", environment);
    ADD_FAILURE() << "replaced";
  } catch (const IoError& error) {
    EXPECT_EQ(error.cause(), EEXIST);
    EXPECT_EQ(error.path(), dir / "dst");
  }
  EXPECT_EQ(read_file(dir / "dst"), "came meanwhile");
  EXPECT_FALSE(fs::exists(dir / "dstzelvo"));
}

TEST(PassFaults, OutputWhoseFolderIsRemovedMidwayIsNoSuccess) {
  testing::TempDir dir;
  write_file(dir / "src", testing::random_bytes(3 * B));
  fs::create_directory(dir / "out");
  HookedHost host(nullptr, Answer::yes, [&] { fs::remove_all(dir / "out"); });
  try {
    sifrele(host, dir / "src", dir / "out/dst", "k");
    ADD_FAILURE() << "reported success over a file that no longer exists";
  } catch (const IoError& error) {
    EXPECT_EQ(error.code(), 2);
    EXPECT_STREQ(error.what(), "File not found");
  }
}

TEST(PassFaults, SizesBeyondTwoGibibytesKeepTheRangeInBoundsAndReadToTheEnd) {
  testing::TempDir dir;
  const std::string data = testing::random_bytes(B + 3);
  write_file(dir / "src", data);
  for (std::int64_t size : {std::int64_t{1} << 31, std::int64_t{1} << 50}) {
    RecordingFileSystem files;
    files.status_override = [&](int fd, FileStatus& status) {
      const int result = real_file_system().status(fd, status);
      status.size = size;
      return result;
    };
    // No disk has room for the size it is told.
    files.fault = [](const std::string& call) -> std::optional<long> {
      if (call.starts_with("reserve")) return 0;
      return std::nullopt;
    };
    std::ostringstream trace;
    TraceHost host(&trace, Answer::yes);
    PassEnvironment environment{&files, {}};
    ASSERT_TRUE(sifrele(host, dir / "src", dir / "dst", "k", environment));
    EXPECT_NE(trace.str().find("setmax " + std::to_string(block_count(size) + 1) + "\n"),
              std::string::npos);
    EXPECT_EQ(read_file(dir / "dst"), xor_reference(data, "k"));
  }
}

TEST(PassFaults, EmptyKeyIsRefusedBeforeAnyFileIsTouched) {
  testing::TempDir dir;
  write_file(dir / "src", "abc");
  RecordingFileSystem files;
  EXPECT_THROW(run_pass(files, dir / "src", dir / "dst", ""), std::invalid_argument);
  EXPECT_TRUE(files.calls.empty());
  EXPECT_THROW(encode_stream(STDIN_FILENO, STDOUT_FILENO, ""), std::invalid_argument);
}

// A real size limit, met by the real tool: it must not be killed by the
// kernel's signal, but end with a full disk and clean up.
TEST(PassFaults, RealFileSizeLimitIsDiskFullAndTheSourceSurvivesInPlace) {
  testing::TempDir dir;
  const std::string source = dir / "big";
  const std::string data = testing::random_bytes(3 * B);
  write_file(source, data);
  fs::permissions(source, static_cast<fs::perms>(0444));
  int out[2];
  ASSERT_EQ(::pipe(out), 0);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    const rlimit limit{B + B / 2, B + B / 2};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::execl(ZELVO_PASS, ZELVO_PASS, "--key", "k", source.c_str(), source.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(out[1]);
  char printed[256] = {};
  const ssize_t length = ::read(out[0], printed, sizeof printed - 1);
  ::close(out[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(std::string(printed, static_cast<std::size_t>(std::max<ssize_t>(length, 0))),
            "error 101 Disk full\n");
  EXPECT_EQ(read_file(source), data);
  EXPECT_EQ(mode_of(source), 0444u);
  EXPECT_FALSE(fs::exists(source + "zelvo"));
}

// A write cut short by a real file-size limit goes on from where it
// stopped, at the right offset: what was written stands where it belongs,
// and the rest fails as a full disk.
TEST(PassFaults, AWriteResumedAfterAShortOneLandsWhereItBelongs) {
  testing::TempDir dir;
  const std::string data = testing::random_bytes(2000);
  const std::string out = dir / "out";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1500, 1500};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const int fd = ::open(out.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    const long written =
        real_file_system().write_at(fd, std::as_bytes(std::span(data.data(), data.size())), 500);
    ::_exit(written == -EFBIG ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_file(out), std::string(500, '\0') + data.substr(0, 1000));
}

}  // namespace
}  // namespace zelvo
