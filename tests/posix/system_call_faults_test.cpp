// System calls that a signal interrupts or a device fails, met for real
// below the seams (tests/posix/system_call_faults.h). A program of its own:
// the code page's converter must not be loaded before a check loads it.
#include "tests/posix/system_call_faults.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "bench/trace_host.h"
#include "engine/block_size.h"
#include "engine/encoding_pass.h"
#include "engine/io_error.h"
#include "engine/system/code_page.h"
#include "tests/temp_dir.h"

namespace zelvo {
namespace {

using testing::kNoSystemCallFilter;
using testing::read_file;
using testing::text_at_holds;
using testing::with_system_call_faults;
using testing::write_file;
using testing::xor_reference;

constexpr std::size_t B = kBlockSize;

// A source encoded to another file, which it replaces (so that its lock
// is taken too), and one encoded in place.
struct TwoPasses {
  testing::TempDir dir;
  std::string data = testing::random_bytes(2 * B + 5);

  TwoPasses() {
    write_file(dir / "src", data);
    write_file(dir / "in place", data);
    write_file(dir / "dst", "old");
  }
  // In the child: 0 when both complete, 1 or 2 for the one that did not,
  // 10 + the step of a failure.
  int run() const {
    TraceHost host(nullptr, Answer::yes);
    try {
      if (!sifrele(host, dir / "src", dir / "dst", "k")) return 1;
      if (!sifrele(host, dir / "in place", dir / "in place", "k")) return 2;
    } catch (const IoError& error) {
      return 10 + static_cast<int>(error.step());
    }
    return 0;
  }
  void expect_encoded() const {
    EXPECT_EQ(read_file(dir / "dst"), xor_reference(data, "k"));
    EXPECT_EQ(read_file(dir / "in place"), xor_reference(data, "k"));
  }
};

// Every status call of the pass, of a path or of an open file, is
// interrupted once before it is let through: each is asked again, none
// fails ("cannot open ...: Interrupted system call").
TEST(SystemCallFaults, AnInterruptedStatusCallIsAskedAgain) {
  const TwoPasses passes;
  std::atomic<unsigned> seen{0};
  const int result = with_system_call_faults(
      {SYS_newfstatat, SYS_fstat, SYS_statx},
      [&](const seccomp_data&) { return seen++ % 2 == 0 ? -EINTR : 0; },
      [&] { return passes.run(); });
  if (result == kNoSystemCallFilter) GTEST_SKIP() << "no seccomp listener here";
  EXPECT_EQ(result, 0);
  passes.expect_encoded();
}

// The kernel's ways of saying that a file system has no locks (NFS without
// its lock service) or cannot reserve room reach the pass as the one it
// tests: the pass goes on, unlocked or unreserved, in place and to another
// file.
TEST(SystemCallFaults, EveryWayOfNotSupportingALockOrAReservationLetsThePassGoOn) {
  struct Case {
    int call;
    int error;
  };
  for (const Case& c : {Case{SYS_flock, ENOLCK}, Case{SYS_flock, ENOSYS},
                        Case{SYS_flock, EOPNOTSUPP}, Case{SYS_fallocate, ENOSYS},
                        Case{SYS_fallocate, EINVAL}, Case{SYS_fallocate, EOPNOTSUPP}}) {
    SCOPED_TRACE(std::string(c.call == SYS_flock ? "flock " : "fallocate ") +
                 std::strerror(c.error));
    const TwoPasses passes;
    const int result = with_system_call_faults(
        {c.call}, [&](const seccomp_data&) { return -c.error; }, [&] { return passes.run(); });
    if (result == kNoSystemCallFilter) GTEST_SKIP() << "no seccomp listener here";
    EXPECT_EQ(result, 0);
    passes.expect_encoded();
  }
}

// The C library loads its converter to the code page on the first use, and
// reports any failure to load it as a converter it lacks, EINVAL: a load
// that a signal interrupts is tried again, and one that keeps failing (a
// read error) is not told as an invalid argument.
TEST(SystemCallFaults, TheConverterIsLoadedAgainAfterAFailedLoad) {
  struct Case {
    const char* what;
    int error;
    int times;  // of the converter's openings failed
    bool converted;
  };
  const Case cases[] = {
      {"interrupted once", EINTR, 1, true},
      {"a read error once", EIO, 1, true},
      {"a read error every time", EIO, 1000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::atomic<int> failed{0};
    const int result = with_system_call_faults(
        {SYS_openat, SYS_open},
        [&](const seccomp_data& call) {
          const std::uint64_t path = call.nr == SYS_open ? call.args[0] : call.args[1];
          if (!text_at_holds(path, "CP1254")) return 0;
          return failed++ < c.times ? -c.error : 0;
        },
        [&] {
          try {
            const std::optional<std::string> bytes = windows_1254_bytes("\xc5\x9f");  // ş
            return bytes == std::string("\xfe") ? 0 : 1;
          } catch (const CodePageUnavailable& error) {
            const std::string said = error.what();
            if (said.find("Invalid argument") != std::string::npos) return 3;
            return said.find("could not load it") != std::string::npos ? 2 : 4;
          }
        });
    if (result == kNoSystemCallFilter) GTEST_SKIP() << "no seccomp listener here";
    EXPECT_EQ(result, c.converted ? 0 : 2);
  }
}

}  // namespace
}  // namespace zelvo
