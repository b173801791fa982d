// What the pass does when the file system misbehaves, and the file names
// that must not fool it: the cases every system shares.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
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
#include "engine/block_loop.h"
#include "engine/encoding_pass.h"
#include "engine/io_error.h"
#include "engine/pass_file.h"
#include "engine/stream_pass.h"
#include "engine/system/pass_interrupted.h"
#include "engine/temporary_name.h"
#include "paths/path_text.h"
#include "tests/pass_faults.h"
#include "tests/recording_file_system.h"
#include "tests/temp_dir.h"

namespace zelvo {
namespace {

using testing::B;
using testing::error_code_of;
using testing::fail_nth;
using testing::Failure;
using testing::failure_of;
using testing::has_call;
using testing::HookedHost;
using testing::kTwoWorkers;
using testing::read_file;
using testing::RecordingFileSystem;
using testing::run_pass;
using testing::write_file;
using testing::xor_reference;
namespace fs = std::filesystem;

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
    files.held_files_stay_in_place = true;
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
    EXPECT_TRUE(run_pass(files, dir / "src", destination, "key", Answer::yes, kTwoWorkers));
    EXPECT_EQ(read_file(destination), xor_reference(data, "key"));
    std::vector<std::string> stretches;  // each 8 MiB once it is whole
    for (const std::string& call : files.calls) {
      if (call.starts_with("start_writeback")) stretches.push_back(call.substr(call.find(" at ")));
    }
    const std::vector<std::string> each_8_mib{" at 0 for 8388608", " at 8388608 for 8388608"};
    EXPECT_EQ(stretches, in_place ? each_8_mib : std::vector<std::string>());
  }
}

// Some file systems (NFS without its lock service) refuse every lock: the
// pass then goes on unlocked. Each side says so as EOPNOTSUPP, whatever its
// system's way (tests/posix/system_call_faults_test.cpp).
TEST(PassFaults, ALockTheFileSystemRefusesLetsThePassGoOn) {
  const long refusal = -EOPNOTSUPP;
  for (const bool in_place : {true, false}) {
    SCOPED_TRACE(in_place ? "in place" : "to another file");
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
// The plain loop, which one core runs, is held to the same table; a failed
// read is told as a read of the source, a failed write as a write of the
// output.
TEST(PassFaults, AFailureOfOneSideWhileTheOtherIsAheadEndsThePassInBlockOrder) {
  struct Case {
    const char* what;
    const char* failing;
    int nth;
    long result;
    const char* slowed;  // the side held back, so that the other runs ahead
    int code;
    IoStep step;
    std::size_t blocks_written;
    const char* also_failing = "";  // a second failure, on a neighbouring block
    int also_nth = 0;
  };
  const Case cases[] = {
      {"read of block 4, writing behind", "read", 4, -EIO, "write", 1117, IoStep::read, 3},
      {"write of block 2, reading ahead", "write", 2, -ENOSPC, "", 101, IoStep::write, 1},
      {"short write of block 3, reading ahead", "write", 3, 7, "", 101, IoStep::write, 2},
      // Both workers at once: the lower block's failure is the one reported.
      {"write of block 2 and read of block 3", "write", 2, -ENOSPC, "", 101, IoStep::write, 1,
       "read", 3},
      {"read of block 3 and write of block 2", "read", 3, -EIO, "", 101, IoStep::write, 1, "write",
       2},
  };
  for (const int cores : testing::kBothLoops) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", " + testing::loop_name(cores));
      testing::TempDir dir;
      const std::string data = testing::random_bytes(8 * B + 3);
      write_file(dir / "src", data);
      RecordingFileSystem files;
      // Two workers read and write at once, so a call of theirs is picked
      // by its block's offset; the plain loop's, which name none, by their
      // count.
      const auto failing = [](const std::string& what, int block, long result) {
        const std::string at = " at " + std::to_string(static_cast<std::size_t>(block - 1) * B);
        return [what, at, block, result,
                seen = 0](const std::string& call) mutable -> std::optional<long> {
          if (what.empty() || !call.starts_with(what)) return std::nullopt;
          const bool positioned = call.find(" at ") != std::string::npos;
          if (positioned ? call.ends_with(at) : ++seen == block) return result;
          return std::nullopt;
        };
      };
      auto failure = failing(c.failing, c.nth, c.result);
      auto second_failure = failing(c.also_failing, c.also_nth,
                                    c.also_failing == std::string("read") ? -EIO : -ENOSPC);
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

      const Failure failed = failure_of(files, dir / "src", dir / "dst", Answer::yes, cores);
      EXPECT_EQ(failed.code, c.code);
      EXPECT_EQ(failed.step, c.step);
      EXPECT_EQ(failed.path, c.step == IoStep::read ? dir / "src" : dir / "dst");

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
  for (const int cores : testing::kBothLoops) {
    SCOPED_TRACE(testing::loop_name(cores));
    testing::TempDir dir;
    const std::string data = testing::random_bytes(3 * B + 17);
    write_file(dir / "src", data);
    RecordingFileSystem files;
    files.read_cap = 1000;
    EXPECT_TRUE(run_pass(files, dir / "src", dir / "dst", "abc", Answer::yes, cores));
    EXPECT_EQ(read_file(dir / "dst"), xor_reference(data, "abc"));
  }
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
    environment.cores = kTwoWorkers;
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
    environment.cores = kTwoWorkers;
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
  for (const int cores : testing::kBothLoops) {
    for (const Case& c :
         {Case{-ENOSPC, 101}, Case{-EFBIG, 101}, Case{-EIO, 1117}, Case{-EOPNOTSUPP, 0}}) {
      SCOPED_TRACE(std::to_string(c.reserved) + ", " + testing::loop_name(cores));
      testing::TempDir dir;
      const std::string data = testing::random_bytes(3 * B + 1);
      write_file(dir / "src", data);
      RecordingFileSystem files;
      files.fault = [&](const std::string& call) -> std::optional<long> {
        if (call.starts_with("reserve")) return c.reserved;
        return std::nullopt;
      };
      EXPECT_EQ(error_code_of(files, dir / "src", dir / "dst", cores), c.code);
      EXPECT_EQ(files.called("write"), c.code == 0);
      EXPECT_EQ(fs::exists(dir / "dst"), c.code == 0);
      if (c.code == 0) {
        EXPECT_EQ(read_file(dir / "dst"), xor_reference(data, "key"));
      }
      EXPECT_FALSE(fs::exists(dir / "dstzelvo"));
    }
  }
}

// A destination that may not be written is refused without a question:
// when its opening says so (a user without the write right), and when only
// its mode does (root, whom the mode does not stop, or wine run by root).
TEST(PassFaults, ReadOnlyDestinationIsNotAskedAboutAndRefused) {
  for (const bool by_its_mode : {false, true}) {
    SCOPED_TRACE(by_its_mode ? "its mode" : "its opening");
    testing::TempDir dir;
    write_file(dir / "src", "abc");
    write_file(dir / "dst", "old");
    RecordingFileSystem files;
    if (by_its_mode) {
      fs::permissions(dir / "dst",
                      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
    } else {
      files.fault = [&](const std::string& call) -> std::optional<long> {
        if (call == "open " + (dir / "dst")) return -EACCES;
        return std::nullopt;
      };
    }
    std::ostringstream trace;
    TraceHost host(&trace, Answer::yes);
    PassEnvironment environment{&files, {}};
    try {
      sifrele(host, dir / "src", dir / "dst", "k", environment);
      ADD_FAILURE() << "no error";
    } catch (const IoError& error) {
      EXPECT_EQ(error.code(), 5);
      EXPECT_EQ(error.step(), IoStep::create_output);
      EXPECT_EQ(error.cause(), EACCES);
    }
    EXPECT_EQ(trace.str().find("ask"), std::string::npos);
    EXPECT_EQ(read_file(dir / "dst"), "old");
    EXPECT_FALSE(fs::exists(dir / "dstzelvo"));
    fs::permissions(dir / "dst", fs::perms::owner_write, fs::perm_options::add);
  }
}

// Ids longer than 64 bits (ReFS on Windows): a destination whose id
// differs from the source's only past its first 64 bits is another file,
// asked about before it is replaced, not taken for the source itself.
TEST(PassFaults, FilesWhoseIdsDifferOnlyPastTheirFirst64BitsAreTwoFiles) {
  testing::TempDir dir;
  write_file(dir / "src", "abc");
  write_file(dir / "dst", "old");
  struct WideIds : RecordingFileSystem {
    std::string source, destination;
    using RecordingFileSystem::status;
    int status(const std::string& path, bool follow_links, FileStatus& status) override {
      const int found = RecordingFileSystem::status(path, follow_links, status);
      if (found == 0 && path == destination) {
        FileStatus of_source;
        RecordingFileSystem::status(source, true, of_source);
        status.device = of_source.device;
        status.inode = of_source.inode;
        status.inode_high = of_source.inode_high + 1;
      }
      return found;
    }
  } files;
  files.source = dir / "src";
  files.destination = dir / "dst";
  std::ostringstream trace;
  TraceHost host(&trace, Answer::no);
  EXPECT_FALSE(sifrele(host, dir / "src", dir / "dst", "k", PassEnvironment{&files, {}}));
  EXPECT_NE(trace.str().find("ask"), std::string::npos) << trace.str();
  EXPECT_EQ(read_file(dir / "dst"), "old");
}

// In place, the source's name may be given to another file while the pass
// reads the old one (a second pass that renamed its result over it): that
// file is not replaced by an output of the old contents.
TEST(PassFaults, InPlaceASourceNameThatNoLongerNamesTheReadFileIsNotReplaced) {
  SKIP_WHERE_HELD_FILES_ARE_KEPT_FROM_OTHERS();
  const std::string data = testing::random_bytes(2 * B + 3);
  // Of another size, and of the same size: the file itself is compared.
  for (const std::string& newer :
       {std::string("another pass's result"), testing::random_bytes(data.size(), 7)}) {
    SCOPED_TRACE(newer.size());
    testing::TempDir dir;
    write_file(dir / "src", data);
    RecordingFileSystem files;
    files.fault = [&](const std::string& call) -> std::optional<long> {
      if (call.starts_with("sync ")) {
        write_file(dir / "newer", newer);
        fs::rename(dir / "newer", dir / "src");
      }
      return std::nullopt;
    };
    try {
      run_pass(files, dir / "src", dir / "src");
      ADD_FAILURE() << "no error";
    } catch (const IoError& error) {
      EXPECT_EQ(error.code(), 32);
      EXPECT_EQ(error.step(), IoStep::source_replaced);
    }
    EXPECT_EQ(read_file(dir / "src"), newer);
    EXPECT_FALSE(fs::exists(dir / "srczelvo"));
    EXPECT_FALSE(files.called("rename"));
    EXPECT_EQ(files.open_files, 0);
  }
}

// In place, a source that another program (one that takes no lock) makes
// longer or shorter while it is read is not replaced: its new end would be
// lost, or the output would be longer than the file. To a new output, a
// source that grows after one worker met its end would leave a gap.
TEST(PassFaults, ASourceThatChangesSizeMidwayIsNotEncoded) {
  SKIP_WHERE_HELD_FILES_ARE_KEPT_FROM_OTHERS();
  struct Case {
    const char* what;
    std::size_t size;
    bool in_place;
    std::ptrdiff_t change;  // bytes added, or taken away from the end
    int cores;
  };
  const Case cases[] = {
      {"grows in place, one block", 100, true, 8, testing::kPlainLoop},
      {"grows in place, plain loop", 3 * B, true, 8, testing::kPlainLoop},
      {"grows in place, workers", 3 * B, true, 8, testing::kTwoWorkers},
      {"shrinks in place, one block", 100, true, -50, testing::kPlainLoop},
      {"shrinks in place, workers", 3 * B, true, -static_cast<std::ptrdiff_t>(2 * B - 7),
       testing::kTwoWorkers},
      {"grows after a worker met its end, to a new output", 3 * B, false, 2 * B,
       testing::kTwoWorkers},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    const std::string data = testing::random_bytes(c.size);
    write_file(dir / "src", data);
    const std::string extra = testing::random_bytes(c.change > 0 ? std::size_t(c.change) : 0, 9);
    const auto change = [&] {
      if (c.change > 0) {
        std::ofstream(dir / "src", std::ios::binary | std::ios::app) << extra;
      } else {
        fs::resize_file(dir / "src", c.size - static_cast<std::size_t>(-c.change));
      }
    };
    RecordingFileSystem files;
    std::atomic<bool> at_the_end{false};
    std::atomic<bool> past_the_end{false};
    if (c.in_place) {
      // Once the first block is written.
      files.fault = [&, changed = false](const std::string& call) mutable -> std::optional<long> {
        if (call.starts_with("write") && !std::exchange(changed, true)) change();
        return std::nullopt;
      };
    } else {
      // Worker 1 meets the end at block 3 only once worker 0 is reading block
      // 4, which then finds the bytes added meanwhile.
      files.before = [&](const std::string& call) {
        if (call.starts_with("read") && call.ends_with(at_block(4))) {
          past_the_end = true;
          wait_until([&] { return at_the_end.load(); });
          change();
        } else if (call.starts_with("read") && call.ends_with(at_block(3))) {
          wait_until([&] { return past_the_end.load(); });
        }
      };
      files.fault = [&](const std::string& call) -> std::optional<long> {
        if (call.starts_with("read") && call.ends_with(at_block(3))) {
          at_the_end = true;
          return 0;  // the end, as the file had it
        }
        return std::nullopt;
      };
    }
    const std::string destination = c.in_place ? dir / "src" : dir / "dst";
    try {
      run_pass(files, dir / "src", destination, "key", Answer::yes, c.cores);
      ADD_FAILURE() << "no error";
    } catch (const IoError& error) {
      EXPECT_EQ(error.code(), kFileInUse);
      EXPECT_EQ(error.step(), IoStep::source_changed);
      EXPECT_EQ(error.path(), dir / "src");
    }
    EXPECT_EQ(read_file(dir / "src"),
              c.change > 0 ? data + extra : data.substr(0, c.size - std::size_t(-c.change)));
    EXPECT_FALSE(fs::exists(dir / "dst"));
    EXPECT_FALSE(fs::exists(destination + "zelvo"));
    EXPECT_EQ(files.open_files, 0);
  }
}

// In place, a source removed while it is read is not found at the end:
// the complete output is all that is left of it and stays under its
// temporary name.
TEST(PassFaults, InPlaceASourceRemovedMidwayKeepsTheOutputUnderItsTemporaryName) {
  SKIP_WHERE_HELD_FILES_ARE_KEPT_FROM_OTHERS();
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

// A replacement that fails once the source is gone (ReplaceFileW may have
// moved it away already) keeps the complete output under its temporary
// name: it is all that is left of the file.
TEST(PassFaults, InPlaceAReplacementThatFailsWithTheSourceGoneKeepsTheOutput) {
  testing::TempDir dir;
  const std::string data = testing::random_bytes(2 * B + 3);
  write_file(dir / "src", data);
  RecordingFileSystem files;
  files.fault = [&](const std::string& call) -> std::optional<long> {
    if (!call.starts_with("rename ")) return std::nullopt;
    fs::remove(dir / "src");
    return -EIO;
  };
  try {
    run_pass(files, dir / "src", dir / "src");
    ADD_FAILURE() << "no error";
  } catch (const IoError& error) {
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

// A name of up to 255 bytes has no room for the suffix: its temporary file
// gets a shorter name, the same for the same file, so that a leftover of an
// earlier pass is still found and asked about.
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
  const std::string sep(1, kSeparator);
  const std::string deep = sep + std::string(200, 'd') + sep + std::string(40, 'e') + sep;
  for (const std::size_t length : {10u, 250u, 255u}) {
    const std::string destination = deep + std::string(length, 'n');
    EXPECT_EQ(fs::path(temporary_path(destination)).parent_path(),
              fs::path(destination).parent_path());
    EXPECT_LE(fs::path(temporary_path(destination)).filename().string().size(), 255u);
  }
  // A name cut short is cut between characters: "ş" is two bytes.
  std::string turkish;
  for (int i = 0; i < 300; ++i) turkish += "\xc5\x9f";
  const std::string cut = Dosya_Adi(temporary_path(sep + "d" + sep + turkish));
  const std::size_t kept = cut.find('~');
  ASSERT_NE(kept, std::string::npos);
  EXPECT_EQ(kept % 2, 0u) << cut;
  EXPECT_EQ(cut.substr(0, kept), turkish.substr(0, kept));
  // Two long names that differ only past the part kept get two names.
  EXPECT_NE(temporary_path(sep + "d" + sep + std::string(254, 'n') + "a"),
            temporary_path(sep + "d" + sep + std::string(254, 'n') + "b"));
}

// A file this pass did not make keeps the temporary name: the output takes
// a free name beside it, the name + `~` + eight hex digits + the suffix, a
// new guess at each try, for as long as somebody takes the names guessed
// first; when every guess is taken, the pass ends with "File exists".
TEST(PassFaults, EachTryForAFreeTemporaryNameGuessesANewOne) {
  for (const bool in_place : {false, true}) {
    for (const bool every_guess_taken : {false, true}) {
      SCOPED_TRACE(std::string(in_place ? "in place, from the command line" : "a new output") +
                   (every_guess_taken ? ", every guess taken" : ""));
      testing::TempDir dir;
      const std::string data = testing::random_bytes(2 * B + 3);
      write_file(dir / "src", data);
      const std::string destination = in_place ? dir / "src" : dir / "dst";
      write_file(destination + "zelvo", "unrelated");
      RecordingFileSystem files;
      std::vector<std::string> tried;
      files.fault = [&](const std::string& call) -> std::optional<long> {
        if (call.starts_with("create_new ")) {
          tried.push_back(call.substr(std::string("create_new ").size()));
          // Taken just before the pass tries it: the first three guesses.
          if (tried.size() > 1 && (every_guess_taken || tried.size() <= 4)) {
            write_file(tried.back(), "taken meanwhile");
          }
        }
        return std::nullopt;
      };
      TraceHost host(nullptr, Answer::cancel);  // would refuse, were it asked
      PassEnvironment environment{&files, {}};
      environment.ask_about_leftover = false;
      Failure failed;
      try {
        EXPECT_TRUE(sifrele(host, dir / "src", destination, "k", environment));
      } catch (const IoError& error) {
        failed = {error.code(), error.what(), error.step(), error.path()};
      }

      ASSERT_GE(tried.size(), 5u);
      EXPECT_EQ(tried.front(), destination + "zelvo");
      for (std::size_t i = 1; i < tried.size(); ++i) {
        const std::string& name = tried[i];
        SCOPED_TRACE(name);
        ASSERT_EQ(name.size(), destination.size() + 9 + 5);
        EXPECT_TRUE(name.starts_with(destination + "~"));
        EXPECT_EQ(name.substr(destination.size() + 1, 8).find_first_not_of("0123456789abcdef"),
                  std::string::npos);
        EXPECT_TRUE(name.ends_with("zelvo"));
        EXPECT_EQ(std::count(tried.begin(), tried.end(), name), 1);
      }
      EXPECT_EQ(read_file(destination + "zelvo"), "unrelated");
      const std::size_t taken = every_guess_taken ? tried.size() - 1 : 3;
      for (std::size_t i = 1; i <= taken; ++i) EXPECT_EQ(read_file(tried[i]), "taken meanwhile");
      if (every_guess_taken) {
        EXPECT_EQ(failed.code, 80);
        EXPECT_EQ(failed.step, IoStep::create_output);
        EXPECT_EQ(failed.path, destination);
        EXPECT_EQ(read_file(dir / "src"), data);
      } else {
        EXPECT_EQ(failed.code, 0);
        EXPECT_EQ(tried.size(), 5u);
        EXPECT_EQ(read_file(destination), xor_reference(data, "k"));
      }
      // Nothing else is left: the source (and the output), the file under
      // the name and the guesses others took.
      EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()),
                static_cast<long>((in_place || every_guess_taken ? 1 : 2) + 1 + taken));
      EXPECT_EQ(files.open_files, 0);
    }
  }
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
  SKIP_WHERE_HELD_FILES_ARE_KEPT_FROM_OTHERS();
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

// A name that holds a NUL byte would end there on its way to the system:
// a dropped "thesis.odt%00.pdf", decoded, made the source's own name its
// temporary name, and the source was removed. Such a name is refused as
// an invalid one before any file is touched.
TEST(PassFaults, ANameHoldingANulByteIsRefusedBeforeAnyFileIsTouched) {
  testing::TempDir dir;
  const std::string data = testing::random_bytes(B + 5);
  const std::string source = dir / "thesis.odt";
  write_file(source, data);
  const std::string with_nul = source + std::string(1, '\0') + ".pdf";
  struct Case {
    const char* what;
    std::string source;
    std::string destination;
    IoStep step;
  };
  const Case cases[] = {
      {"in place, as the drop gave it", with_nul, with_nul, IoStep::open_source},
      {"the source", with_nul, dir / "out", IoStep::open_source},
      {"the destination", source, with_nul, IoStep::create_output},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingFileSystem files;
    try {
      run_pass(files, c.source, c.destination);
      ADD_FAILURE() << "no error";
    } catch (const IoError& error) {
      EXPECT_EQ(error.code(), 3);
      EXPECT_STREQ(error.what(), "Invalid filename");
      EXPECT_EQ(error.step(), c.step);
    }
    EXPECT_EQ(files.calls, std::vector<std::string>());
    EXPECT_EQ(read_file(source), data);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  }
  // The source's opening on its own (-c and -t) refuses it too.
  RecordingFileSystem files;
  FileStatus opened;
  try {
    open_source(files, with_nul, opened);
    ADD_FAILURE() << "opened";
  } catch (const IoError& error) {
    EXPECT_EQ(error.code(), 3);
  }
  EXPECT_EQ(files.calls, std::vector<std::string>());
}

// Asks each question with a hook first, as a user who does something else
// while the question is open.
class AskingHost : public TraceHost {
 public:
  AskingHost(std::ostream* out, Answer answer, std::function<void()> on_ask)
      : TraceHost(out, answer), on_ask_(std::move(on_ask)) {}
  Answer ask(const std::string& title, const std::string& text, const std::string& file) override {
    if (on_ask_) on_ask_();
    return TraceHost::ask(title, text, file);
  }

 private:
  std::function<void()> on_ask_;
};

// Whatever name reaches it, the pass never removes the source: not where a
// file system cuts its temporary name back to the source's own (names cut
// at 10 bytes here, as some file systems cut them without a word)...
TEST(PassFaults, TheSourceIsNeverRemovedThoughItsTemporaryNameIsCutBackToItsOwn) {
  testing::TempDir dir;
  const std::string source = dir / "thesis.odt";
  const std::string data = testing::random_bytes(B + 5);
  write_file(source, data);
  RecordingFileSystem files;
  files.name_cap = 10;
  std::ostringstream trace;
  TraceHost host(&trace, Answer::yes);
  PassEnvironment environment{&files, {}};
  try {
    sifrele(host, source, source, "k", environment);
    ADD_FAILURE() << "no error";
  } catch (const IoError& error) {
    EXPECT_EQ(error.cause(), EEXIST);  // every free name is cut back to it too
  }
  EXPECT_EQ(trace.str().find("ask"), std::string::npos);
  EXPECT_FALSE(files.called("remove"));
  EXPECT_EQ(read_file(source), data);
}

// ... nor once the source is renamed to the temporary name while a pass
// that then fails runs, or while the question about a leftover is open.
TEST(PassFaults, TheSourceIsNeverRemovedWhenItIsRenamedToTheTemporaryName) {
  SKIP_WHERE_HELD_FILES_ARE_KEPT_FROM_OTHERS();
  struct Case {
    const char* what;
    bool in_place;
    const char* put_there;  // the file renamed to the temporary name
    const char* temporary;
  };
  const Case cases[] = {
      {"a failing pass, the source renamed to its temporary name", false, "src", "dstzelvo"},
      {"a failing pass, another file renamed to its temporary name", false, "other", "dstzelvo"},
      {"in place, the source renamed over the leftover asked about", true, "src", "srczelvo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    const std::string data = testing::random_bytes(2 * B + 5);
    write_file(dir / "src", data);
    write_file(dir / "other", "somebody's file");
    const std::string moved = read_file(dir / c.put_there);
    const auto put_there = [&] { fs::rename(dir / c.put_there, dir / c.temporary); };
    RecordingFileSystem files;
    if (c.in_place) {
      write_file(dir / c.temporary, "leftover");
    } else {
      files.fault = [&, writes = 0](const std::string& call) mutable -> std::optional<long> {
        if (!call.starts_with("write")) return std::nullopt;
        if (++writes == 1) put_there();
        return writes == 2 ? std::optional<long>(-EIO) : std::nullopt;
      };
    }
    AskingHost host(nullptr, Answer::yes, c.in_place ? std::function<void()>(put_there) : nullptr);
    PassEnvironment environment{&files, {}};
    EXPECT_THROW(
        sifrele(host, dir / "src", c.in_place ? dir / "src" : dir / "dst", "k", environment),
        IoError);
    EXPECT_EQ(read_file(dir / c.temporary), moved);
    EXPECT_EQ(files.open_files, 0);
  }
}

// A file whose status says it has no bytes may have some all the same (the
// files of /proc and /sys say so): it is read to its end, a block at a
// time, as cat and cp read it; a truly empty one takes one read more.
TEST(PassFaults, AFileThatSaysItHasNoBytesIsReadToItsEnd) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{5}, 3 * B + 5}) {
    SCOPED_TRACE(size);
    testing::TempDir dir;
    const std::string data = testing::random_bytes(size);
    write_file(dir / "src", data);
    RecordingFileSystem files;
    files.status_override = [](FileHandle fd, FileStatus& status) {
      const int result = real_file_system().status(fd, status);
      status.size = 0;
      return result;
    };
    EXPECT_TRUE(run_pass(files, dir / "src", dir / "dst", "k"));
    EXPECT_EQ(read_file(dir / "dst"), xor_reference(data, "k"));
    const auto reads =
        std::count_if(files.calls.begin(), files.calls.end(),
                      [](const std::string& call) { return call.starts_with("read"); });
    EXPECT_EQ(static_cast<std::size_t>(reads), (size + B - 1) / B + 1);
  }
}

// Each refusal names what stopped the pass: a lock that another pass holds,
// a lock that failed for another reason, an opening that another program
// refuses, and, in place, a source whose name cannot be looked up again
// before it is replaced (said as that, not as a removed source).
TEST(PassFaults, EachRefusalNamesWhatStoppedIt) {
  using Fault = std::function<std::optional<long>(const std::string& call)>;
  struct Case {
    const char* what;
    bool in_place;
    Fault (*fault)(const std::string& source);
    int code;
    IoStep step;
    int cause;
  };
  const Case cases[] = {
      {"a lock another pass holds", false,
       [](const std::string&) -> Fault { return fail_nth("lock", 1, -EWOULDBLOCK); }, 32,
       IoStep::in_use, 0},
      {"a lock that fails", true,
       [](const std::string&) -> Fault { return fail_nth("lock", 1, -EIO); }, 1117, IoStep::lock,
       EIO},
      {"an opening another program refuses", false,
       [](const std::string& source) -> Fault {
         return [source](const std::string& call) -> std::optional<long> {
           if (call == "open_read " + source) return -EWOULDBLOCK;
           return std::nullopt;
         };
       },
       32, IoStep::held_by_other, EWOULDBLOCK},
      {"in place, the source's name unknown at the end", true,
       [](const std::string& source) -> Fault {
         return [source, synced = false](const std::string& call) mutable -> std::optional<long> {
           if (call.starts_with("sync ")) synced = true;
           if (synced && call == "status " + source) return -EACCES;
           return std::nullopt;
         };
       },
       5, IoStep::recheck_source, EACCES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    const std::string data = testing::random_bytes(2 * B + 5);
    write_file(dir / "src", data);
    RecordingFileSystem files;
    files.fault = c.fault(dir / "src");
    const std::string destination = c.in_place ? dir / "src" : dir / "dst";
    try {
      run_pass(files, dir / "src", destination);
      ADD_FAILURE() << "no error";
    } catch (const IoError& error) {
      EXPECT_EQ(error.code(), c.code);
      EXPECT_EQ(error.step(), c.step);
      EXPECT_EQ(error.cause(), c.cause);
      EXPECT_EQ(error.kept(), "");
    }
    EXPECT_EQ(read_file(dir / "src"), data);
    EXPECT_FALSE(fs::exists(dir / "dst"));
    EXPECT_FALSE(fs::exists(destination + "zelvo"));
    EXPECT_EQ(files.open_files, 0);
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

}  // namespace
}  // namespace zelvo
