// The walk of -r at the moments between its steps, where another program
// may change the tree or a signal may come: the program is held at the
// entry of one system call (tests/cli/traced_run.h) while the test acts,
// so that each race is met every time. And the walk within a limit of
// open files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/cli/cli_run.h"
#include "tests/cli/traced_run.h"

namespace zelvo {
namespace {

using testing::kKey;
using testing::kPassword;
using testing::read_file;
using testing::SystemCall;
using testing::write_file;
using testing::xor_reference;
namespace fs = std::filesystem;

bool opens_folder(const SystemCall& call, const std::string& name) {
  return call.number == SYS_openat && (call.args[2] & O_DIRECTORY) && call.name() == name;
}
bool opens_file(const SystemCall& call, const std::string& name) {
  return call.number == SYS_openat && !(call.args[2] & (O_DIRECTORY | O_CREAT)) &&
         call.name() == name;
}
bool looks_at(const SystemCall& call, const std::string& name) {
  return call.number == SYS_newfstatat && call.name() == name;
}
// A rename of a file of that name, in a held folder or by its path.
bool renames(const SystemCall& call, const std::string& name) {
  if (call.number != SYS_renameat && call.number != SYS_renameat2) return false;
  const std::string from = call.name();
  return from == name || from.ends_with("/" + name);
}
// A listing of `folder`: getdents64 on a descriptor of that folder.
bool lists(const SystemCall& call, const std::string& folder) {
  if (call.number != SYS_getdents64) return false;
  std::error_code error;
  const fs::path open = fs::read_symlink(
      "/proc/" + std::to_string(call.pid) + "/fd/" + std::to_string(call.args[0]), error);
  return !error && open == fs::path(folder);
}

// tree/a, tree/sub/x, tree/sub/y, tree/z: sub is walked between a and z.
// victim/ is outside the tree.
void lay_out(const testing::TempDir& dir) {
  fs::create_directories(dir / "tree/sub");
  fs::create_directories(dir / "victim");
  for (const char* name : {"tree/a", "tree/sub/x", "tree/sub/y", "tree/z", "victim/v"}) {
    write_file(dir / name, name);
  }
}

// Each race, met at its moment: what the walk then does, says and leaves.
TEST(CliWalk, EachRaceOfTheWalkIsMetSafelyAndTold) {
  if (!testing::tracing_works()) GTEST_SKIP() << "no ptrace here";
#if defined(__SANITIZE_THREAD__)
  const bool thread_sanitizer = true;  // its runtime may run a handler late: no signal rows
#else
  const bool thread_sanitizer = false;
#endif
  struct Case {
    const char* what;
    // Acts at a call's entry; gives an errno to fail the call with, or 0.
    std::function<int(const testing::TempDir&, const SystemCall&)> act;
    std::vector<std::string> files;  // FILE arguments
    int status;
    std::string err;                  // the whole of standard error
    std::vector<std::string> done;    // encoded, as they were laid out
    std::vector<std::string> undone;  // with no output
    bool signal = false;
    bool sub_last = false;  // tree/z not there
  };
  int tries = 0;  // for the rows that fail a call once
  const auto once = [&tries](bool at, int error) { return at && tries++ == 0 ? error : 0; };
  const Case cases[] = {
      {"a sub-folder swapped for a link between its look-up and its open is not followed",
       [](const testing::TempDir& dir, const SystemCall& call) {
         if (opens_folder(call, "sub")) {
           fs::rename(dir / "tree/sub", dir / "tree/sub.real");
           fs::create_directory_symlink(dir / "victim", dir / "tree/sub");
         }
         return 0;
       },
       {"tree"},
       0,
       "",
       {"tree/a", "tree/z"},
       {"victim/v", "tree/sub.real/x"}},
      {"an entry removed after the listing is told",
       [](const testing::TempDir& dir, const SystemCall& call) {
         if (looks_at(call, "a")) fs::remove(dir / "tree/a");
         return 0;
       },
       {"tree"},
       1,
       "zelvo-encode: tree/a: No such file or directory\n",
       {"tree/sub/x", "tree/z"},
       {}},
      {"a file removed between its look-up and its open is told",
       [](const testing::TempDir& dir, const SystemCall& call) {
         if (opens_file(call, "x")) fs::remove(dir / "tree/sub/x");
         return 0;
       },
       {"tree"},
       1,
       "zelvo-encode: cannot open tree/sub/x: No such file or directory\n",
       {"tree/a", "tree/sub/y", "tree/z"},
       {}},
      {"a sub-folder removed between its look-up and its open is told",
       [](const testing::TempDir& dir, const SystemCall& call) {
         if (opens_folder(call, "sub")) fs::remove_all(dir / "tree/sub");
         return 0;
       },
       {"tree"},
       1,
       "zelvo-encode: tree/sub: No such file or directory\n",
       {"tree/a", "tree/z"},
       {}},
      {"a sub-folder that cannot be opened is told, and the walk goes on",
       [](const testing::TempDir&, const SystemCall& call) {
         return opens_folder(call, "sub") ? EACCES : 0;
       },
       {"tree"},
       1,
       "zelvo-encode: tree/sub: Permission denied\n",
       {"tree/a", "tree/z"},
       {"tree/sub/x"}},
      {"the folder named that cannot be opened is a failure, not a stop",
       [](const testing::TempDir&, const SystemCall& call) {
         return opens_folder(call, "tree") ? EACCES : 0;
       },
       {"tree", "victim/v"},
       1,
       "zelvo-encode: tree: Permission denied\n",
       {"victim/v"},
       {"tree/a"}},
      {"a listing that fails is told, and the walk goes on",
       [](const testing::TempDir& dir, const SystemCall& call) {
         return lists(call, dir / "tree/sub") ? EIO : 0;
       },
       {"tree"},
       1,
       "zelvo-encode: tree/sub: Input/output error\n",
       {"tree/a", "tree/z"},
       {"tree/sub/x"}},
      {"a look-up that a signal interrupts is made again",
       [&](const testing::TempDir&, const SystemCall& call) {
         return once(looks_at(call, "sub"), EINTR);
       },
       {"tree"},
       0,
       "",
       {"tree/a", "tree/sub/x", "tree/z"},
       {}},
      {"a folder's open that a signal interrupts is made again",
       [&](const testing::TempDir&, const SystemCall& call) {
         return once(opens_folder(call, "sub"), EINTR);
       },
       {"tree"},
       0,
       "",
       {"tree/a", "tree/sub/x", "tree/z"},
       {}},
      {"the open of the folder named that a signal interrupts is made again",
       [&](const testing::TempDir&, const SystemCall& call) {
         return once(opens_folder(call, "tree"), EINTR);
       },
       {"tree"},
       0,
       "",
       {"tree/a", "tree/sub/x", "tree/z"},
       {}},
      // sub is the last entry of the folder named, so that only the walk
      // itself can tell that it was cut short.
      {"a signal inside a sub-folder ends the whole walk at once",
       [](const testing::TempDir&, const SystemCall& call) {
         if (renames(call, "x.zvxzelvo")) ::kill(call.pid, SIGINT);
         return 0;
       },
       {"tree"},
       130,
       "",
       {"tree/sub/x"},
       {"tree/sub/y"},
       true,
       true},
      {"a signal between two files ends the run before the second",
       [](const testing::TempDir&, const SystemCall& call) {
         if (renames(call, "a.zvxzelvo")) ::kill(call.pid, SIGINT);
         return 0;
       },
       {"tree/a", "tree/z"},
       130,
       "",
       {"tree/a"},
       {"tree/z"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.signal && thread_sanitizer) continue;
    testing::TempDir dir;
    lay_out(dir);
    if (c.sub_last) fs::remove(dir / "tree/z");
    write_file(dir / ".password", kPassword + "\n");
    tries = 0;
    std::vector<std::string> args{ZELVO_ENCODE, "-q", "-r", "--password-file=.password"};
    args.insert(args.end(), c.files.begin(), c.files.end());
    const auto run = testing::traced_run(
        args, [&](const SystemCall& call) { return c.act(dir, call); },
        [&] { (void)!::chdir(dir.path().c_str()); });
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.err, c.err);
    for (const std::string& file : c.done) {
      EXPECT_EQ(read_file(dir / (file + ".zvx")), xor_reference(file, kKey)) << file;
    }
    for (const std::string& file : c.undone) {
      EXPECT_FALSE(fs::exists(dir / (file + ".zvx"))) << file;
    }
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
      EXPECT_FALSE(entry.path().string().ends_with("zelvo")) << entry.path();
    }
    EXPECT_EQ(read_file(dir / "victim/v"), "victim/v");
  }
}

// Each folder being walked holds one descriptor, and gives it back when
// its walk ends: a hundred folders side by side are walked within a limit
// of 40 open files. A hundred nested folders pass it: the folder where the
// descriptors run out is told, and the rest is done.
TEST(CliWalk, EachFolderHoldsOneDescriptorWhileItIsWalked) {
  for (const bool nested : {false, true}) {
    SCOPED_TRACE(nested ? "nested" : "side by side");
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers look at memory through a pipe of their own: with no
    // descriptor left they report a fault that is not there.
    if (nested) continue;
#endif
    testing::TempDir dir;
    std::vector<std::string> files;
    std::string folder = "tree";
    for (int i = 0; i < 100; ++i) {
      folder = nested ? folder + "/" + std::to_string(i) : "tree/" + std::to_string(i);
      fs::create_directories(dir / folder);
      files.push_back(folder + "/f");
      write_file(dir / files.back(), files.back());
    }
    const auto run = testing::encode(dir, {"-q", "-r", "tree"}, kPassword + "\n", [] {
      const rlimit limit{40, 40};
      ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    std::size_t done = 0;
    for (const std::string& file : files) {
      if (fs::exists(dir / (file + ".zvx"))) {
        EXPECT_EQ(read_file(dir / (file + ".zvx")), xor_reference(file, kKey)) << file;
        ++done;
      }
    }
    if (!nested) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(done, files.size());
    } else {
      EXPECT_EQ(run.status, 1) << run.err;
      EXPECT_NE(run.err.find(": Too many open files\n"), std::string::npos) << run.err;
      EXPECT_GT(done, 10u);
      EXPECT_LT(done, files.size());
    }
  }
}

}  // namespace
}  // namespace zelvo
