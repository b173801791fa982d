// What the pass does when a POSIX file system misbehaves: modes, links,
// FIFOs, owners and a real file-size limit; and, watched through what
// Linux shows of the process's threads, how a failure or a stop ends the
// workers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/trace_host.h"
#include "engine/encoding_pass.h"
#include "engine/io_error.h"
#include "engine/system/pass_interrupted.h"
#include "tests/pass_faults.h"
#include "tests/posix/ordinary_user.h"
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
        failure = {error.code(), error.what(), error.step(), error.path()};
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
// write the folder planted, or another name of the source: it is looked at
// without following a link and never opened for writing. Only a regular
// file of its own that may be written is asked about, and Yes removes its
// name and nothing else; anything else stands as it is while the output
// takes a free name beside it.
TEST(PassFaults, LeftoverTemporaryNameLosesNothingWhateverItIs) {
  struct Case {
    const char* what;
    void (*plant)(const testing::TempDir& dir);
    bool asked;
  };
  const Case cases[] = {
      {"world-readable file",
       [](const testing::TempDir& d) {
         write_file(d / "srczelvo", "leftover");
         fs::permissions(d / "srczelvo", static_cast<fs::perms>(0666));
       },
       true},
      // Not to be written, even by root: as a user whom the mode stops sees it.
      {"read-only file",
       [](const testing::TempDir& d) {
         write_file(d / "srczelvo", "leftover");
         fs::permissions(d / "srczelvo", static_cast<fs::perms>(0444));
       },
       false},
      {"hard link to the source",
       [](const testing::TempDir& d) { fs::create_hard_link(d / "src", d / "srczelvo"); }, false},
      {"symlink to the source",
       [](const testing::TempDir& d) { fs::create_symlink(d / "src", d / "srczelvo"); }, false},
      {"symlink to another file",
       [](const testing::TempDir& d) { fs::create_symlink(d / "other", d / "srczelvo"); }, false},
      {"symlink to a device",
       [](const testing::TempDir& d) { fs::create_symlink("/dev/null", d / "srczelvo"); }, false},
      {"dangling symlink",
       [](const testing::TempDir& d) { fs::create_symlink(d / "absent", d / "srczelvo"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    const std::string data = testing::random_bytes(2 * B + 5);
    write_file(dir / "src", data);
    write_file(dir / "other", "somebody else's");
    c.plant(dir);
    const struct stat planted = link_status(dir / "srczelvo");
    const ino_t source_inode = link_status(dir / "src").st_ino;
    const std::string temporary = dir / "srczelvo";
    RecordingFileSystem files;
    std::vector<struct stat> while_written;
    files.fault = [&](const std::string& call) -> std::optional<long> {
      if (call.rfind("write", 0) == 0) while_written.push_back(link_status(temporary));
      return std::nullopt;
    };
    std::ostringstream trace;
    TraceHost host(&trace, Answer::yes);
    PassEnvironment environment{&files, {}};
    EXPECT_TRUE(sifrele(host, dir / "src", dir / "src", "key", environment));

    EXPECT_EQ(trace.str().find("ask") != std::string::npos, c.asked);
    EXPECT_EQ(read_file(dir / "other"), "somebody else's");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "src")));
    EXPECT_EQ(read_file(dir / "src"), xor_reference(data, "key"));
    EXPECT_FALSE(has_call(files, "open " + temporary));
    // Opened only when it is a regular file, and not the source.
    EXPECT_EQ(has_call(files, "open_unfollowed " + temporary),
              S_ISREG(planted.st_mode) && planted.st_ino != source_inode);
    const struct stat after = link_status(temporary);
    if (c.asked) {
      for (const struct stat& st : while_written) {
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(st.st_nlink, 1u);
      }
      EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
    } else {
      EXPECT_EQ(after.st_ino, planted.st_ino);
      EXPECT_EQ(after.st_mode, planted.st_mode);
    }
    EXPECT_EQ(std::count_if(fs::directory_iterator(dir.path()), fs::directory_iterator(),
                            [](auto&) { return true; }),
              c.asked ? 2 : 3);
    EXPECT_EQ(files.open_files, 0);
  }
}

// The output that a pass replaces may stand under its temporary name as
// well (a hard link; under wine, a link shown as the file it points to):
// that name is held by this pass already, not by another pass, and is
// left alone while the output takes a free name.
TEST(PassFaults, AnOutputThatAlsoStandsUnderItsTemporaryNameIsReplacedAndThatNameKept) {
  testing::TempDir dir;
  write_file(dir / "src", "plain");
  write_file(dir / "dst", "old");
  fs::create_hard_link(dir / "dst", dir / "dstzelvo");
  RecordingFileSystem files;
  EXPECT_TRUE(run_pass(files, dir / "src", dir / "dst"));
  EXPECT_EQ(read_file(dir / "dst"), xor_reference("plain", "key"));
  EXPECT_EQ(read_file(dir / "dstzelvo"), "old");
  EXPECT_EQ(files.open_files, 0);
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
  // Answered No or Cancel, the link stays as it was.
  for (const Answer answer : {Answer::no, Answer::cancel}) {
    SCOPED_TRACE(answer_name(answer));
    testing::TempDir dir;
    write_file(dir / "src", "plain");
    fs::create_symlink(dir / "victim", dir / "src.zvx");
    RecordingFileSystem files;
    EXPECT_FALSE(run_pass(files, dir / "src", dir / "src.zvx", "key", answer));
    EXPECT_EQ(fs::read_symlink(dir / "src.zvx"), dir / "victim");
    EXPECT_FALSE(fs::exists(dir / "src.zvxzelvo"));
    EXPECT_FALSE(files.called("create_new"));
  }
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

// The files of /proc say they have no bytes: each is read to its end, as
// cat reads it, and not taken for an empty file.
TEST(PassFaults, AProcFileIsReadToItsEnd) {
  for (const char* file : {"/proc/version", "/proc/self/cmdline"}) {
    SCOPED_TRACE(file);
    const std::string data = read_file(file);
    ASSERT_FALSE(data.empty());
    ASSERT_EQ(link_status(file).st_size, 0);
    testing::TempDir dir;
    TraceHost host(nullptr, Answer::yes);
    EXPECT_TRUE(sifrele(host, file, dir / "out", "k"));
    EXPECT_EQ(read_file(dir / "out"), xor_reference(data, "k"));
  }
}

// A file that another program keeps from being opened (a lease, as file
// servers take them) is refused at once and named for that, not for a
// pass: nothing is opened, nothing written.
TEST(PassFaults, AFileAnotherProgramHoldsIsNamedForWhatItIs) {
  testing::TempDir dir;
  write_file(dir / "src", "plain");
  const int holder = ::open((dir / "src").c_str(), O_RDONLY);
  ASSERT_GE(holder, 0);
  // The lease's break is told by a signal that would end this process.
  const auto saved = ::signal(SIGIO, SIG_IGN);
  if (::fcntl(holder, F_SETLEASE, F_WRLCK) != 0) {
    const int error = errno;
    ::close(holder);
    ::signal(SIGIO, saved);
    GTEST_SKIP() << "no lease here: " << std::strerror(error);
  }
  RecordingFileSystem files;
  try {
    run_pass(files, dir / "src", dir / "out");
    ADD_FAILURE() << "no error";
  } catch (const IoError& error) {
    EXPECT_EQ(error.code(), kFileInUse);
    EXPECT_EQ(error.step(), IoStep::held_by_other);
    EXPECT_EQ(error.path(), dir / "src");
  }
  ::fcntl(holder, F_SETLEASE, F_UNLCK);
  ::close(holder);
  ::signal(SIGIO, saved);
  EXPECT_FALSE(files.called("create_new"));
  EXPECT_FALSE(fs::exists(dir / "out"));
  EXPECT_EQ(read_file(dir / "src"), "plain");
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

// Linux shows a sleeping thread's system call with its arguments: a thread
// that joins another sleeps in a futex wait on the other's thread id until
// that one ends.
bool joins(pid_t thread, pid_t other) {
  std::ifstream call("/proc/self/task/" + std::to_string(thread) + "/syscall");
  long number = -1;
  unsigned long address = 0;
  unsigned long operation = 0;
  unsigned long value = 0;
  call >> number >> std::hex >> address >> operation >> value;
  return call && number == SYS_futex && value == static_cast<unsigned long>(other);
}

// Whether the system shows them at all: a thread that reads its own entry
// is seen in its read.
bool system_calls_shown() {
  std::ifstream call("/proc/thread-self/syscall");
  long number = -1;
  call >> number;
  return call && number == SYS_read;
}

bool has_ended(pid_t thread) {
  return !fs::exists("/proc/self/task/" + std::to_string(thread));
}

// A failure in one block ends the other worker once the block it is in is
// done, and so does a stop (the host throws, or a stop is asked for): no
// later block is read or written. The other worker is held at its next
// read until the failed one has ended, or until the host, having stopped
// the work, waits for the workers: only the stop can end it then.
TEST(PassFaults, AFailureOrAStopEndsTheOtherWorkerAfterTheBlockItIsIn) {
  struct Case {
    const char* what;
    const char* failing;  // the call of block `failed` that fails; none for a stop at turn 2
    std::size_t failed;
    bool asked;  // the stop is asked for, else the host throws
    // Reads of later blocks wait for the stop: the other worker's, or, for
    // a stop, both workers'.
    std::size_t held_after;
    std::size_t last;  // no later block is read or written
    const char* ended;
  };
  const Case cases[] = {
      {"the read of block 2 fails", "read", 2, false, 2, 3, "I/O error 1117"},
      {"the write of block 3 fails", "write", 3, false, 3, 4, "I/O error 1117"},
      {"the host throws at turn 2", "", 0, false, 3, 5, "the host stops"},
      {"a stop asked for at turn 2", "", 0, true, 3, 5, "interrupted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    write_file(dir / "src", testing::random_bytes(50 * B));
    const bool by_the_host = *c.failing == '\0';
    if (by_the_host && !system_calls_shown()) {
      GTEST_SKIP() << "this system shows no thread's system call, the sign of the host's wait";
    }
    std::atomic<pid_t> failed_worker{0};
    std::atomic<pid_t> host_thread{0};
    std::array<std::atomic<pid_t>, 2> workers{};
    const auto stopped = [&] {
      if (!by_the_host) return failed_worker != 0 && has_ended(failed_worker);
      return host_thread != 0 && (joins(host_thread, workers[0]) || joins(host_thread, workers[1]));
    };
    RecordingFileSystem files;
    files.before = [&](const std::string& call) {
      const std::size_t at = call.find(" at ");
      if (at == std::string::npos) return;
      const std::size_t block = std::stoull(call.substr(at + 4)) / B;
      workers[block % 2] = ::gettid();
      if (call.starts_with("read") && block > c.held_after &&
          (by_the_host || block % 2 != c.failed % 2)) {
        while (!stopped()) std::this_thread::yield();
      }
    };
    files.fault = [&](const std::string& call) -> std::optional<long> {
      if (!by_the_host && call.starts_with(c.failing) &&
          call.ends_with(" at " + std::to_string(c.failed * B))) {
        failed_worker = ::gettid();
        return -EIO;
      }
      return std::nullopt;
    };
    std::atomic<bool> interrupted{false};
    struct StoppingHost : TraceHost {
      std::function<void()> at_turn_2;
      int turns = 0;
      StoppingHost() : TraceHost(nullptr, Answer::yes) {}
      void draw_text(int x, int y, const std::string& text) override {
        if (++turns == 2 && at_turn_2) at_turn_2();
        TraceHost::draw_text(x, y, text);
      }
    } host;
    if (by_the_host) {
      host.at_turn_2 = [&] {
        host_thread = ::gettid();
        if (!c.asked) throw std::runtime_error("the host stops");
        interrupted = true;
      };
    }
    PassEnvironment environment{&files, {}};
    environment.cores = kTwoWorkers;
    environment.interrupted = &interrupted;

    std::string ended = "completed";
    try {
      sifrele(host, dir / "src", dir / "dst", "k", environment);
    } catch (const std::exception& error) {
      ended = error.what();
    }
    EXPECT_TRUE(ended.starts_with(c.ended)) << ended;
    std::size_t last = 0;
    for (const std::string& call : files.calls) {
      if (call.starts_with("read") || call.starts_with("write")) {
        last = std::max<std::size_t>(last, std::stoull(call.substr(call.find(" at ") + 4)) / B);
      }
    }
    EXPECT_LE(last, c.last);
    EXPECT_FALSE(fs::exists(dir / "dst"));
    EXPECT_FALSE(fs::exists(dir / "dstzelvo"));
    EXPECT_EQ(files.open_files, 0);
  }
}

}  // namespace
}  // namespace zelvo
