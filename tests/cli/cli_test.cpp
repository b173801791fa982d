// zelvo-encode as scripts and people use it: the files each option set
// leaves, the password's ways in, pipelines, interruption, exit statuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/run_program.h"
#include "tests/temp_dir.h"

namespace zelvo {
namespace {

using testing::read_file;
using testing::run_program;
using testing::write_file;
using testing::xor_reference;
namespace fs = std::filesystem;

// "şğİ1" as the Turkish Windows code page writes it, by hand.
const std::string kPassword =
    "\xc5\x9f\xc4\x9f\xc4\xb0"
    "1";
const std::string kKey =
    "\xfe\xf0\xdd"
    "1";

// Runs the program in `dir` without a controlling terminal, the password
// on descriptor 3.
testing::ProgramRun encode(const testing::TempDir& dir, std::vector<std::string> args,
                           const std::string& password = kPassword + "\n") {
  const std::string file = dir / ".password";
  write_file(file, password);
  args.insert(args.begin(), {ZELVO_ENCODE, "--password-fd=3"});
  return run_program(args, "", [&] {
    ::setsid();
    (void)!::chdir(dir.path().c_str());
    const int fd = ::open(file.c_str(), O_RDONLY);
    ::dup2(fd, 3);
  });
}

mode_t mode_of(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(Cli, OptionSetsAndTheFilesTheyLeave) {
  const std::string a = testing::random_bytes(3 * 131072 + 5, 1);
  const std::string b = testing::random_bytes(1000, 2);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool existing;  // a.zvx there before, holding "old"
    int status;
    const char* a_zvx;  // "enc", "old" or "" for absent
    const char* message;
  };
  const Case cases[] = {
      {"default", {"a"}, false, 0, "enc", ""},
      {"-o", {"-o", "sub/out", "a"}, false, 0, "", ""},
      {"-i", {"-i", "a"}, false, 0, "", ""},
      {"existing, no terminal", {"a"}, true, 1, "old", "a: a.zvx exists and there is no terminal"},
      {"existing, -f", {"-f", "a"}, true, 0, "enc", ""},
      {"existing, --force", {"--force", "a"}, true, 0, "enc", ""},
      {"existing, -n", {"-n", "a"}, true, 1, "old", "a: a.zvx exists; skipped"},
      {"one failing in the middle",
       {"a", "missing", "b"},
       false,
       1,
       "enc",
       "zelvo-encode: missing: File not found\n"},
      {"-o with two files", {"-o", "x", "a", "b"}, false, 2, "", "-o takes exactly one FILE"},
      {"-f with -n", {"-f", "-n", "a"}, false, 2, "", "exclude each other"},
      {"unknown option", {"--password", "x", "a"}, false, 2, "", "unknown option"},
      {"no file", {}, false, 2, "", "no FILE given"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    write_file(dir / "a", a);
    write_file(dir / "b", b);
    fs::create_directory(dir / "sub");
    ::chmod((dir / "a").c_str(), 0640);
    if (c.existing) write_file(dir / "a.zvx", "old");

    const auto run = encode(dir, c.args);

    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    const std::string a_zvx = c.a_zvx;
    if (a_zvx.empty()) {
      EXPECT_FALSE(fs::exists(dir / "a.zvx"));
    } else {
      EXPECT_EQ(read_file(dir / "a.zvx"), a_zvx == "enc" ? xor_reference(a, kKey) : "old");
    }
    if (std::string(c.what) == "default") {
      // As private as its source.
      const mode_t umask = ::umask(0);
      ::umask(umask);
      EXPECT_EQ(mode_of(dir / "a.zvx"), 0640u & ~umask);
    }
    if (std::string(c.what) == "-o") {
      EXPECT_EQ(read_file(dir / "sub/out"), xor_reference(a, kKey));
    }
    if (std::string(c.what) == "-i") {
      EXPECT_EQ(read_file(dir / "a"), xor_reference(a, kKey));
      EXPECT_EQ(mode_of(dir / "a"), 0640u);
    } else {
      EXPECT_EQ(read_file(dir / "a"), a);
    }
    if (std::string(c.what) == "one failing in the middle") {
      EXPECT_EQ(read_file(dir / "b.zvx"), xor_reference(b, kKey));
    }
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      EXPECT_FALSE(entry.path().string().ends_with("zelvo")) << entry.path();
    }
  }
}

// An output the user may not write is not replaced by a new file either,
// even with -f and a folder the user may write: run as an ordinary user,
// since root may write anything.
TEST(Cli, AnOutputTheUserMayNotWriteIsNotReplaced) {
  const testing::TempDir programs(testing::TempDir::Reach::everyone);
  const std::string program = testing::reachable_copy(programs, ZELVO_ENCODE);
  testing::TempDir dir(testing::TempDir::Reach::everyone);
  ::chmod(dir.path().c_str(), 0777);
  write_file(dir / "a", "plain");
  write_file(dir / "a.zvx", "old");
  write_file(dir / ".password", "k\n");
  ::chmod((dir / "a").c_str(), 0644);  // readable whatever the umask
  ::chmod((dir / ".password").c_str(), 0644);
  ::chmod((dir / "a.zvx").c_str(), 0444);
  const auto run =
      run_program({program, "-f", "--password-file", dir / ".password", dir / "a"}, "", [] {
        ::setsid();
        if (::geteuid() == 0) {
          (void)!::setgid(65534);
          (void)!::setuid(65534);
        }
      });
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(": File access denied"), std::string::npos) << run.err;
  EXPECT_EQ(read_file(dir / "a.zvx"), "old");
  EXPECT_FALSE(fs::exists(dir / "a.zvxzelvo"));
}

TEST(Cli, PasswordFromAFileADescriptorOrStandardInput) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string in;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"file with CRLF", {"--password-file", ".pw", "a"}, "", 0, ""},
      {"standard input", {"--password-file=-", "a"}, kPassword + "\nnot this\n", 0, ""},
      {"empty", {"--password-file", ".empty", "a"}, "", 1, "the password is empty"},
      {"outside the code page",
       {"--password-file", ".han", "a"},
       "",
       1,
       "character 2 of the password is not in the Turkish Windows code page"},
      {"missing file", {"--password-file", ".absent", "a"}, "", 1, "cannot open the password file"},
      {"no terminal, no option", {"a"}, "", 1, "no terminal to ask for the password"},
      {"stdin for both", {"--password-file=-", "-"}, "", 2, "standard input cannot hold both"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    write_file(dir / "a", "plain text");
    write_file(dir / ".pw", kPassword + "\r\nsecond line\n");
    write_file(dir / ".empty", "\n");
    write_file(dir / ".han", "x\xe4\xb8\xad\n");
    std::vector<std::string> args{ZELVO_ENCODE};
    args.insert(args.end(), c.args.begin(), c.args.end());

    const auto run = run_program(args, c.in, [&] {
      ::setsid();
      (void)!::chdir(dir.path().c_str());
    });

    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("\xe4\xb8\xad"), std::string::npos);  // the secret is never shown
    if (c.status == 0) {
      EXPECT_EQ(read_file(dir / "a.zvx"), xor_reference("plain text", kKey));
    }
    if (c.status != 0) {
      EXPECT_FALSE(fs::exists(dir / "a.zvx"));
    }
  }
}

// Reads what the terminal shows until `wanted` appears (or the program ends).
std::string read_until(int terminal, const std::string& wanted, std::string& seen) {
  char chunk[512];
  while (seen.find(wanted) == std::string::npos) {
    const ssize_t n = ::read(terminal, chunk, sizeof chunk);
    if (n <= 0) break;
    seen.append(chunk, static_cast<std::size_t>(n));
  }
  return seen;
}

TEST(Cli, OnATerminalThePasswordIsAskedTwiceWithoutEchoAndAReplaceIsAsked) {
  struct Case {
    const char* what;
    std::string again;
    bool existing;
    const char* answer;
    int status;
    const char* a_zvx;
  };
  const Case cases[] = {
      {"the same twice", kPassword, false, nullptr, 0, "enc"},
      {"two that differ", "other", false, nullptr, 1, ""},
      {"existing, answered y", kPassword, true, "y", 0, "enc"},
      {"existing, answered with Enter", kPassword, true, "", 1, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    write_file(dir / "a", "on a terminal");
    if (c.existing) write_file(dir / "a.zvx", "old");
    int terminal = -1;
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
      (void)!::chdir(dir.path().c_str());
      ::execl(ZELVO_ENCODE, ZELVO_ENCODE, "-q", "a", nullptr);
      ::_exit(127);
    }
    std::string seen;
    read_until(terminal, "Password: ", seen);
    (void)!::write(terminal, (kPassword + "\n").data(), kPassword.size() + 1);
    read_until(terminal, "Password again: ", seen);
    (void)!::write(terminal, (c.again + "\n").data(), c.again.size() + 1);
    if (c.answer) {
      read_until(terminal, "zelvo-encode: replace a.zvx? [y/N] ", seen);
      const std::string line = std::string(c.answer) + "\n";
      (void)!::write(terminal, line.data(), line.size());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    read_until(terminal, "\x01", seen);  // the rest, up to the end
    ::close(terminal);

    EXPECT_EQ(WEXITSTATUS(status), c.status) << seen;
    EXPECT_EQ(seen.find(kPassword), std::string::npos) << "echoed: " << seen;
    EXPECT_EQ(seen.find("other"), std::string::npos) << "echoed: " << seen;
    if (c.status == 1 && !c.existing) {
      EXPECT_NE(seen.find("the two passwords differ"), std::string::npos);
    }
    const std::string a_zvx = c.a_zvx;
    if (a_zvx.empty()) {
      EXPECT_FALSE(fs::exists(dir / "a.zvx"));
    } else {
      EXPECT_EQ(read_file(dir / "a.zvx"),
                a_zvx == "enc" ? xor_reference("on a terminal", kKey) : "old");
    }
  }
}

TEST(Cli, StandardInputToStandardOutputRoundTrips) {
  testing::TempDir dir;
  const std::string data = testing::random_bytes(5 * 131072 + 77, 3);
  const auto there = encode(dir, {"-"});
  ASSERT_EQ(there.status, 0);
  EXPECT_EQ(there.out, "");
  std::vector<std::string> args{ZELVO_ENCODE, "--password-fd=3", "-"};
  const auto encoded = run_program(args, data, [&] {
    write_file(dir / ".p", kPassword + "\n");
    ::dup2(::open((dir / ".p").c_str(), O_RDONLY), 3);
  });
  ASSERT_EQ(encoded.status, 0) << encoded.err;
  EXPECT_EQ(encoded.out, xor_reference(data, kKey));
  const auto back =
      run_program(args, encoded.out, [&] { ::dup2(::open((dir / ".p").c_str(), O_RDONLY), 3); });
  EXPECT_EQ(back.out, data);
}

// SIGINT once the output is being written: nothing half-written is left.
TEST(Cli, AnInterruptedPassLeavesNothingHalfWritten) {
  for (bool in_place : {false, true}) {
    SCOPED_TRACE(in_place ? "in place" : "new output");
    testing::TempDir dir;
    // Sparse: large enough to take a while, yet cheap to make.
    const std::string source = dir / "big";
    ::truncate((write_file(source, ""), source.c_str()), std::int64_t{2} << 30);
    const std::string output = in_place ? source : source + ".zvx";
    write_file(dir / ".p", "k\n");

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::dup2(::open((dir / ".p").c_str(), O_RDONLY), 3);
      const char* mode = in_place ? "-i" : "-q";
      ::execl(ZELVO_ENCODE, ZELVO_ENCODE, "-q", mode, "--password-fd=3", source.c_str(), nullptr);
      ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(output + "zelvo") && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::kill(child, SIGINT);
    int status = 0;
    ::waitpid(child, &status, 0);

    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_FALSE(fs::exists(output + "zelvo"));
    EXPECT_EQ(fs::exists(output), in_place);
    EXPECT_EQ(fs::file_size(source), std::uintmax_t{2} << 30);
    std::string head(4096, 'x');
    std::ifstream(source, std::ios::binary).read(head.data(), 4096);
    EXPECT_EQ(head, std::string(4096, '\0'));  // the source untouched
  }
}

TEST(Cli, HelpAndVersion) {
  const auto help = run_program({ZELVO_ENCODE, "-h"});
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--output", "--in-place", "--force", "--no-clobber", "--password-file",
                             "--password-fd", "--quiet", "--help", "--version", "Exit status"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const auto version = run_program({ZELVO_ENCODE, "--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.starts_with("zelvo-encode 1.")) << version.out;
}

}  // namespace
}  // namespace zelvo
