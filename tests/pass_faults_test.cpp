// What the pass does when the file system misbehaves, and the file names
// that must not fool it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "bench/trace_host.h"
#include "engine/encoding_pass.h"
#include "engine/io_error.h"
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

bool run_pass(RecordingFileSystem& files, const std::string& source, const std::string& destination,
              const std::string& key = "key", Answer answer = Answer::yes) {
  TraceHost host(nullptr, answer);
  PassEnvironment environment;
  environment.file_system = &files;
  return sifrele(host, source, destination, key, environment);
}

int error_code_of(RecordingFileSystem& files, const std::string& source,
                  const std::string& destination) {
  try {
    run_pass(files, source, destination);
  } catch (const IoError& error) {
    return error.code();
  }
  return 0;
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
    EXPECT_FALSE(files.called("create " + (dir / "data") + " "));
    EXPECT_FALSE(files.called("remove"));
    if (std::string(c.how) == "hard link") {
      EXPECT_EQ(read_file(dir / "data"), data);
    }
    EXPECT_EQ(std::count_if(fs::directory_iterator(dir.path()), fs::directory_iterator(),
                            [](auto&) { return true; }),
              3);
  }
}

TEST(PassFaults, InPlaceOutputIsSyncedClosedGivenTheModeThenRenamedOver) {
  testing::TempDir dir;
  const std::string source = dir / "f";
  write_file(source, "content");
  fs::permissions(source, static_cast<fs::perms>(0640));
  RecordingFileSystem files;
  mode_t mode_while_written = 0;
  files.fault = [&](const std::string& call) -> std::optional<long> {
    if (call.rfind("write", 0) == 0) mode_while_written = mode_of(source + "zelvo");
    return std::nullopt;
  };

  ASSERT_TRUE(run_pass(files, source, source));

  EXPECT_EQ(mode_while_written, 0600u);
  EXPECT_EQ(mode_of(source), 0640u);
  const auto at = [&](const std::string& prefix) {
    return std::find_if(files.calls.begin(), files.calls.end(),
                        [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }) -
           files.calls.begin();
  };
  EXPECT_LT(at("create " + source + "zelvo private"), at("write"));
  EXPECT_LT(at("sync "), at("set_mode " + source + "zelvo"));
  EXPECT_LT(at("set_mode " + source + "zelvo"), at("rename " + source + "zelvo " + source));
  EXPECT_LT(at("rename"), at("sync_folder " + dir.path().string()));
  EXPECT_FALSE(files.called("remove"));
}

TEST(PassFaults, AnErrorClosesEverythingRestoresTheModeAndKeepsTheSourceWhole) {
  struct Case {
    const char* prefix;
    int nth;
    long result;
    int code;
  };
  for (bool in_place : {true, false}) {
    for (const Case& c : {Case{"read", 2, -EIO, EIO}, Case{"write", 2, -ENOSPC, 101},
                          Case{"write", 1, 100, 101},  // short, without an error
                          Case{"sync ", 1, -EIO, EIO}, Case{"close", 2, -EIO, EIO},
                          Case{"rename", 1, -EXDEV, EXDEV}}) {
      if (!in_place && (std::string(c.prefix) == "sync " || std::string(c.prefix) == "rename")) {
        continue;
      }
      SCOPED_TRACE(std::string(c.prefix) + (in_place ? " in place" : " to another file"));
      testing::TempDir dir;
      const std::string source = dir / "src";
      const std::string data = testing::random_bytes(2 * B + 1);
      write_file(source, data);
      fs::permissions(source, static_cast<fs::perms>(0444));
      RecordingFileSystem files;
      files.fault = fail_nth(c.prefix, c.nth, c.result);

      EXPECT_EQ(error_code_of(files, source, in_place ? source : dir / "dst"), c.code);

      EXPECT_EQ(files.open_files, 0);
      EXPECT_EQ(read_file(source), data);
      EXPECT_EQ(mode_of(source), 0444u);
      EXPECT_FALSE(fs::exists(source + "zelvo"));
      if (!in_place && std::string(c.prefix) == "write" && c.result < 0) {
        // What was written before the failure stays.
        EXPECT_EQ(read_file(dir / "dst"), xor_reference(data, "key").substr(0, B));
      }
    }
  }
}

TEST(PassFaults, ReadOnlyDestinationIsNotAskedAboutAndRefused) {
  testing::TempDir dir;
  write_file(dir / "src", "abc");
  write_file(dir / "dst", "old");
  RecordingFileSystem files;
  // As a user without the write right would see it (tests may run as root).
  files.fault = [&](const std::string& call) -> std::optional<long> {
    if (call == "open " + (dir / "dst") || call.rfind("create " + (dir / "dst"), 0) == 0) {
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
    EXPECT_FALSE(files.called("create"));
    EXPECT_FALSE(files.called("set_mode"));
    EXPECT_FALSE(fs::exists(dir / "out"));
  }
}

TEST(PassFaults, SizesBeyondTwoGibibytesKeepTheRangeInBoundsAndReadToTheEnd) {
  testing::TempDir dir;
  const std::string data = testing::random_bytes(B + 3);
  write_file(dir / "src", data);
  for (std::int64_t size : {std::int64_t{1} << 31, std::int64_t{1} << 50}) {
    RecordingFileSystem files;
    files.status_override = [&](int fd) {
      auto status = real_file_system().status(fd);
      if (status) status->size = size;
      return status;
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
}

// A real size limit: the kernel refuses to let the file grow past it.
TEST(PassFaults, RealFileSizeLimitIsDiskFullAndTheSourceSurvivesInPlace) {
  testing::TempDir dir;
  const std::string source = dir / "big";
  const std::string data = testing::random_bytes(3 * B);
  write_file(source, data);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{B + B / 2, B + B / 2};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    RecordingFileSystem files;
    ::_exit(error_code_of(files, source, source));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 101);
  EXPECT_EQ(read_file(source), data);
  EXPECT_FALSE(fs::exists(source + "zelvo"));
}

}  // namespace
}  // namespace zelvo
