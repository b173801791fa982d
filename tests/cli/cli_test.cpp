// zelvo-encode as scripts and people use it: the files each option set
// leaves, the password's ways in, pipelines, interruption, exit statuses.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/cli_run.h"
#include "tests/run_program.h"
#include "tests/tar_archive.h"
#include "tests/temp_dir.h"

namespace zelvo {
namespace {

using testing::read_file;
using testing::run_program;
using testing::write_file;
using testing::xor_reference;
namespace fs = std::filesystem;

using testing::encode;
using testing::kKey;
using testing::kPassword;
using testing::mode_of;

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
       "zelvo-encode: cannot open missing: No such file or directory\n"},
      {"-o with two files", {"-o", "x", "a", "b"}, false, 2, "", "-o takes exactly one FILE"},
      {"-f with -n", {"-f", "-n", "a"}, false, 2, "", "exclude each other"},
      {"unknown option", {"--password", "x", "a"}, false, 2, "", "unknown option"},
      {"no file, with -o", {"-o", "x"}, false, 2, "", "no FILE given"},
      {"no file, in place", {"-i"}, false, 2, "", "no FILE given"},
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

// Run as an ordinary user (root may write anything), in a folder that user
// may write: an output the user may not write is not replaced by a new
// file either, even with -f; and another user's file is not taken in place,
// where the new file would become the user's own.
TEST(Cli, AnotherUsersFileIsNeitherReplacedNorTakenInPlace) {
  struct Case {
    const char* what;
    const char* option;
    const char* file;
    const char* untouched;  // a file of root's that must stay as it is
    bool needs_root;
    const char* message;
  };
  const Case cases[] = {
      {"an output the user may not write, with -f", "-f", "a", "a.zvx", false,
       "a.zvx: Permission denied"},
      {"another user's file in place", "-i", "theirs", "theirs", true,
       "theirs: belongs to another user -- unchanged"},
      {"a folder the user may not write", "-q", "ro/s.txt", "ro/s.txt", true,
       "cannot create "
       "%DIR%/ro/s.txt.zvx: Permission denied"},
  };
  const testing::TempDir programs(testing::TempDir::Reach::everyone);
  const std::string program = testing::reachable_copy(programs, ZELVO_ENCODE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs_root && ::geteuid() != 0) continue;  // an ordinary suite has no other user's file
    testing::TempDir dir(testing::TempDir::Reach::everyone);
    ::chmod(dir.path().c_str(), 0777);
    for (const char* name : {"a", "theirs", ".password"}) {
      write_file(dir / name, name == std::string(".password") ? "k\n" : "plain");
      ::chmod((dir / name).c_str(), 0644);  // readable whatever the umask
    }
    write_file(dir / "a.zvx", "old");
    ::chmod((dir / "a.zvx").c_str(), 0444);
    fs::create_directory(dir / "ro");
    write_file(dir / "ro/s.txt", "plain");
    ::chmod((dir / "ro/s.txt").c_str(), 0644);
    ::chmod((dir / "ro").c_str(), 0555);
    const std::vector<std::string> args{program, c.option, "--password-file", dir / ".password",
                                        dir / c.file};
    const auto run = run_program(args, "", [] {
      ::setsid();
      // A sanitizer build's suppression files lie in the checkout, which
      // the other user may not be able to read; the command line needs none.
      if (::getenv("TSAN_OPTIONS")) ::setenv("TSAN_OPTIONS", "halt_on_error=1", 1);
      ::unsetenv("LSAN_OPTIONS");
      if (::geteuid() == 0) {
        (void)!::setgroups(0, nullptr);
        (void)!::setgid(65534);
        (void)!::setuid(65534);
      }
    });
    EXPECT_EQ(run.status, 1);
    std::string message = c.message;
    if (const auto at = message.find("%DIR%"); at != std::string::npos) {
      message.replace(at, 5, dir.path().string());
    }
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    const std::string untouched = dir / c.untouched;
    EXPECT_EQ(read_file(untouched), std::string(c.untouched) == "a.zvx" ? "old" : "plain");
    EXPECT_FALSE(fs::exists(dir / "ro/s.txt.zvx"));
    struct stat st {};
    ::stat(untouched.c_str(), &st);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_FALSE(fs::exists(untouched + "zelvo"));
  }
}

// A file or a folder that may not be read is told, and the walk goes on
// with everything else (as the ordinary user that the modes stop).
TEST(Cli, AWalkTellsEachFailureAndGoesOn) {
  const testing::TempDir programs(testing::TempDir::Reach::everyone);
  const std::string program = testing::reachable_copy(programs, ZELVO_ENCODE);
  testing::TempDir dir(testing::TempDir::Reach::everyone);
  const std::string tree = dir / "tree";
  for (const char* folder : {"", "/a", "/b", "/c"}) fs::create_directory(tree + folder);
  const std::vector<std::string> files{"/f1", "/f2", "/f3", "/f4", "/f5", "/f6", "/a/x", "/c/x"};
  for (const std::string& file : files) write_file(tree + file, file);
  write_file(tree + "/b/x", "/b/x");
  write_file(dir / ".password", "k\n");
  const uid_t user = ::geteuid() == 0 ? 65534 : ::geteuid();
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    (void)!::chown(entry.path().c_str(), user, user);
  }
  (void)!::chown(dir.path().c_str(), user, user);
  ::chmod((tree + "/f3").c_str(), 0);
  ::chmod((tree + "/b").c_str(), 0);
  const auto run =
      run_program({program, "-q", "-r", "--password-file", dir / ".password", tree}, "", [user] {
        ::setsid();
        if (::getenv("TSAN_OPTIONS")) {
          ::setenv("TSAN_OPTIONS", "halt_on_error=1", 1);
        }
        ::unsetenv("LSAN_OPTIONS");
        if (::geteuid() == 0) {
          (void)!::setgroups(0, nullptr);
          (void)!::setgid(user);
          (void)!::setuid(user);
        }
      });
  ::chmod((tree + "/b").c_str(), 0755);  // so that the folder can be removed
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("cannot open " + tree + "/f3: Permission denied"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(tree + "/b: Permission denied"), std::string::npos) << run.err;
  for (const std::string& file : files) {
    if (file == "/f3") continue;
    EXPECT_EQ(read_file(tree + file + ".zvx"), xor_reference(file, "k")) << file;
  }
  EXPECT_FALSE(fs::exists(tree + "/f3.zvx"));
  EXPECT_FALSE(fs::exists(tree + "/b/x.zvx"));
}

// Without the system's converter to the code page (hidden here by an empty
// folder mounted over it) no password can be taken: that is said, rather
// than blaming the password's first character.
TEST(Cli, WithoutTheCodePageConverterThePasswordIsRefusedForWhatItIs) {
  const char* gconv = "/usr/lib/x86_64-linux-gnu/gconv";
  if (::geteuid() != 0 || !fs::exists(gconv)) GTEST_SKIP() << "needs root and " << gconv;
  testing::TempDir dir;
  write_file(dir / "f", "plain");
  const auto run = encode(dir, {"f"}, kPassword + "\n", [gconv] {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("none", gconv, "tmpfs", 0, nullptr) != 0) {
      ::_exit(77);
    }
  });
  if (run.status == 77) GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("the password cannot be converted: no conversion to the Turkish Windows "
                         "code page (1254)"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(dir / "f.zvx"));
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
      {"NUL bytes", {"--password-file", ".nul", "a"}, "", 1, "the password holds a NUL byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    write_file(dir / "a", "plain text");
    write_file(dir / ".pw", kPassword + "\r\nsecond line\n");
    write_file(dir / ".empty", "\n");
    write_file(dir / ".han", "x\xe4\xb8\xad\n");
    write_file(dir / ".nul", std::string("\0\0\n", 3));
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

// Waits up to `seconds` for the condition, checking every millisecond.
bool soon(const std::function<bool()>& condition, int seconds = 10) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool echoes(int terminal) {
  termios flags{};
  return ::tcgetattr(terminal, &flags) == 0 && (flags.c_lflag & ECHO) != 0;
}

// Ctrl-Z at the prompt, then fg: the shell has its echo while the program
// is stopped, and what is typed after fg is not shown.
TEST(Cli, CtrlZAtThePasswordPromptGivesEchoBackWhileStoppedOnly) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the thread sanitizer runs signal handlers late, in its own way, and a stop "
                  "raised from one is lost";
#endif
  testing::TempDir dir;
  write_file(dir / "a", "on a terminal");
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  int stopped[2];
  int go_on[2];
  ASSERT_EQ(::pipe(stopped), 0);
  ASSERT_EQ(::pipe(go_on), 0);
  const pid_t shell = ::fork();
  ASSERT_GE(shell, 0);
  if (shell == 0) {
    // Plays the shell: a session on the terminal, the program a job of its
    // own in the foreground (a job the kernel may stop).
    ::alarm(30);
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    for (int fd = 0; fd < 3; ++fd) ::dup2(slave, fd);
    (void)!::chdir(dir.path().c_str());
    const pid_t job = ::fork();
    if (job == 0) {
      ::setpgid(0, 0);
      ::execl(ZELVO_ENCODE, ZELVO_ENCODE, "-q", "a", nullptr);
      ::_exit(127);
    }
    ::setpgid(job, job);
    std::signal(SIGTTOU, SIG_IGN);
    ::tcsetpgrp(0, job);
    int status = 0;
    ::waitpid(job, &status, WUNTRACED);
    if (!WIFSTOPPED(status)) ::_exit(90);
    (void)!::write(stopped[1], "s", 1);
    char byte = 0;
    (void)!::read(go_on[0], &byte, 1);
    ::tcsetpgrp(0, job);  // fg
    ::kill(-job, SIGCONT);
    ::waitpid(job, &status, 0);
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 91);
  }
  std::string seen;
  read_until(master, "Password: ", seen);
  EXPECT_FALSE(echoes(slave));
  (void)!::write(master, "\x1a", 1);  // Ctrl-Z
  pollfd stop_seen{stopped[0], POLLIN, 0};
  if (::poll(&stop_seen, 1, 10000) != 1) {
    ::kill(shell, SIGKILL);  // its job ends with the terminal
    ::waitpid(shell, nullptr, 0);
    FAIL() << "Ctrl-Z did not stop the program";
  }
  char byte = 0;
  ASSERT_EQ(::read(stopped[0], &byte, 1), 1);
  EXPECT_TRUE(echoes(slave)) << "the shell is left without echo";
  (void)!::write(go_on[1], "g", 1);
  EXPECT_TRUE(soon([&] { return !echoes(slave); })) << "echo stays on after fg";
  for (const char* prompt : {"", "Password again: "}) {
    if (*prompt) read_until(master, prompt, seen);
    (void)!::write(master, (kPassword + "\n").data(), kPassword.size() + 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(shell, &status, 0), shell);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << seen;
  EXPECT_EQ(seen.find(kPassword), std::string::npos) << "echoed: " << seen;
  EXPECT_EQ(read_file(dir / "a.zvx"), xor_reference("on a terminal", kKey));
  for (int fd : {master, slave, stopped[0], stopped[1], go_on[0], go_on[1]}) ::close(fd);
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

  // With no FILE, standard input that is not a terminal is the data, as
  // gzip takes it: `cat f | zelvo-encode --password-fd 3 3<pw > f.zvx`.
  const auto filtered = encode(dir, {}, kPassword + "\n", {}, data);
  EXPECT_EQ(filtered.status, 0) << filtered.err;
  EXPECT_TRUE(filtered.out == xor_reference(data, kKey));
  const auto decoded = encode(dir, {"-d"}, kPassword + "\n", {}, filtered.out);
  EXPECT_EQ(decoded.status, 0) << decoded.err;
  EXPECT_TRUE(decoded.out == data);
  const auto tested = encode(dir, {"-t"}, kPassword + "\n", {}, xor_reference("%PDF-1.7\n", kKey));
  EXPECT_EQ(tested.status, 0) << tested.err;
  EXPECT_EQ(tested.out, "-: PDF document, version 1.7\n");
  const auto both = run_program({ZELVO_ENCODE, "--password-file=-"}, kPassword + "\n");
  EXPECT_EQ(both.status, 2);
  EXPECT_NE(both.err.find("standard input cannot hold both the password and the data"),
            std::string::npos)
      << both.err;
}

// The program on `source`, a sparse file of `size` bytes (long enough to
// take a while, cheap to make), with the password "k" on descriptor 3 and
// standard error on `err` when given; gives its pid once its temporary
// file `awaited` is there (or 20 s have passed).
pid_t started_on_a_big_file(const testing::TempDir& dir, const std::string& source,
                            std::uintmax_t size, std::vector<std::string> args,
                            const std::string& awaited, int err = -1) {
  write_file(source, "");
  fs::resize_file(source, size);
  write_file(dir / ".p", "k\n");
  args.insert(args.begin(), {ZELVO_ENCODE, "--password-fd=3"});
  args.push_back(source);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(::open((dir / ".p").c_str(), O_RDONLY), 3);
    if (err >= 0) ::dup2(err, STDERR_FILENO);
    ::alarm(60);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(ZELVO_ENCODE, argv.data());
    ::_exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(awaited) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return child;
}

// A signal once the output is being written (Ctrl-C, a kill, a closed
// terminal or connection, a reader gone): nothing is left behind, and the
// exit status names the signal.
TEST(Cli, AStoppingSignalLeavesNothingHalfWritten) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    for (bool in_place : {false, true}) {
      SCOPED_TRACE(std::string(strsignal(signal)) + (in_place ? ", in place" : ", new output"));
      testing::TempDir dir;
      const std::string source = dir / "big";
      const std::string output = in_place ? source : source + ".zvx";
      const pid_t child = started_on_a_big_file(dir, source, std::uintmax_t{2} << 30,
                                                {"-q", in_place ? "-i" : "-q"}, output + "zelvo");
      ASSERT_GT(child, 0);
      const int status = testing::signal_and_wait(child, signal);

      ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
      EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
      EXPECT_FALSE(fs::exists(output + "zelvo"));
      EXPECT_EQ(fs::exists(output), in_place);
      EXPECT_EQ(fs::file_size(source), std::uintmax_t{2} << 30);
      std::string head(4096, 'x');
      std::ifstream(source, std::ios::binary).read(head.data(), 4096);
      EXPECT_EQ(head, std::string(4096, '\0'));  // the source untouched
    }
  }
}

// A tar archive of one file: its kind is told by the word "ustar" at
// offset 257, past the start that most kinds need.
std::string tar_of(const std::string& name, const std::string& contents) {
  return testing::tar_archive({{name, contents}});
}

// -t decodes each file in memory and judges it at every key position:
// right (the kind on standard output), wrong (the key position that does
// not decode, status 1) or cannot tell (status 3); standard input and a
// walk too; nothing is written.
TEST(Cli, TestJudgesEachFileAtEveryKeyPosition) {
  testing::TempDir dir;
  const std::string pdf = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n";
  // A PNG of one pixel: signature, header, data and end.
  const char png_bytes[] =
      "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d"
      "\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01"
      "\x08\x02\x00\x00\x00\x90\x77\x53\xde\x00\x00\x00"
      "\x0c\x49\x44\x41\x54\x78\x9c\x63\x60\x60\x60\x00"
      "\x00\x00\x04\x00\x01\xf6\x17\x38\x55\x00\x00\x00"
      "\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
  const std::string png(png_bytes, sizeof png_bytes - 1);
  std::string text;
  for (int i = 0; i < 40; ++i) {
    text +=
        "Merhaba bu bir metin dosyas\xc4\xb1"
        "d\xc4\xb1"
        "r ve her sat\xc4\xb1r\xc4\xb1 biraz farkl\xc4\xb1 " +
        std::to_string(i * 7919) + "\n";
  }
  fs::create_directory(dir / "d");
  write_file(dir / "d/r.pdf.zvx", xor_reference(pdf, kKey));
  write_file(dir / "d/p.png.zvx", xor_reference(png, kKey));
  write_file(dir / "d/t.txt.zvx", xor_reference(text, kKey));
  write_file(dir / "d/n.tar.zvx", xor_reference(tar_of("notes.txt", text), kKey));
  write_file(dir / "d/plain", "not taken by the walk: no suffix");

  const auto right =
      encode(dir, {"-t", "d/r.pdf.zvx", "d/p.png.zvx", "d/t.txt.zvx", "d/n.tar.zvx"});
  EXPECT_EQ(right.status, 0) << right.err;
  EXPECT_EQ(right.out,
            "d/r.pdf.zvx: PDF document, version 1.7\n"
            "d/p.png.zvx: PNG image data, 1 x 1, 8-bit/color RGB, non-interlaced\n"
            "d/t.txt.zvx: Unicode text, UTF-8 text\n"
            "d/n.tar.zvx: POSIX tar archive\n");
  EXPECT_EQ(right.err, "");

  // One letter of the password wrong, past the bytes a kind's signature
  // holds: its position is named (from 1), and nothing is said right.
  std::string slip = kPassword;
  slip.back() = '2';
  const auto wrong = encode(dir, {"-t", "d/p.png.zvx", "d/t.txt.zvx", "d/n.tar.zvx"}, slip + "\n");
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.out, "");
  const std::string position = std::to_string(kKey.size());  // its last letter
  EXPECT_EQ(wrong.err,
            "zelvo-encode: d/p.png.zvx: the password is wrong: bytes at key position " + position +
                " do not decode\n"
                "zelvo-encode: d/t.txt.zvx: the password is wrong: bytes at key position " +
                position +
                " do not decode\n"
                "zelvo-encode: d/n.tar.zvx: the password is wrong: bytes at key position " +
                position + " do not decode\n");

  // Random bytes of no kind: neither right nor wrong, status 3; a wrong
  // file besides makes it 1.
  write_file(dir / "d/random.zvx", testing::random_bytes(100000, 7));
  const auto unknown = encode(dir, {"-t", "d/random.zvx"});
  EXPECT_EQ(unknown.status, 3);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err,
            "zelvo-encode: d/random.zvx: cannot tell whether the password is right: the data "
            "looks random at every key position and is of no known kind\n");
  EXPECT_EQ(encode(dir, {"-t", "d/random.zvx", "d/r.pdf.zvx"}).status, 3);
  EXPECT_EQ(encode(dir, {"-t", "d/random.zvx", "d/t.txt.zvx"}, slip + "\n").status, 1);
  EXPECT_EQ(encode(dir, {"-t", "d/t.txt.zvx", "d/random.zvx"}, slip + "\n").status, 1);

  const auto walked = encode(dir, {"-t", "-r", "d"});
  EXPECT_EQ(walked.status, 3) << walked.err;
  EXPECT_EQ(walked.out.find("plain"), std::string::npos) << walked.out;
  EXPECT_NE(walked.out.find("d/t.txt.zvx: Unicode text"), std::string::npos) << walked.out;

  const auto streamed = encode(dir, {"-t", "-"}, kPassword + "\n", {}, xor_reference(pdf, kKey));
  EXPECT_EQ(streamed.status, 0) << streamed.err;
  EXPECT_EQ(streamed.out, "-: PDF document, version 1.7\n");
  const auto streamed_slip = encode(dir, {"-t", "-"}, slip + "\n", {}, xor_reference(text, kKey));
  EXPECT_EQ(streamed_slip.status, 1);
  EXPECT_EQ(streamed_slip.err, "zelvo-encode: -: the password is wrong: bytes at key position " +
                                   position + " do not decode\n");

  EXPECT_EQ(encode(dir, {"-t", "-c", "d/r.pdf.zvx"}).status, 2);
  // Nothing was written beside the files.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "d"), fs::directory_iterator()), 6);

  // A file or a stream that cannot be read is told as a read that failed.
  const auto unreadable = encode(dir, {"-t", "/proc/self/mem"});
  EXPECT_EQ(unreadable.status, 1);
  EXPECT_EQ(unreadable.err, "zelvo-encode: cannot read /proc/self/mem: Input/output error\n");
  const auto folder_in = encode(dir, {"-t", "-"}, kPassword + "\n", [&] {
    ::dup2(::open((dir / "d").c_str(), O_RDONLY), STDIN_FILENO);
  });
  EXPECT_EQ(folder_in.status, 1);
  EXPECT_EQ(folder_in.err, "zelvo-encode: cannot read standard input: Is a directory\n");

  // Decoded with -v, each file done is named with the kind it gave.
  const auto verbose = encode(dir, {"-d", "-v", "d/r.pdf.zvx"});
  EXPECT_EQ(verbose.status, 0) << verbose.err;
  EXPECT_EQ(verbose.err,
            "zelvo-encode: d/r.pdf.zvx: 51 bytes -- created d/r.pdf (PDF document, version 1.7)\n");
}

// -t reads a bounded sample of a file, its start and its end, however
// large the file: a slip in a zip's central directory at the end of a
// large file is seen, and the file is not read whole (a sparse file of
// 64 GiB is judged at once).
TEST(Cli, TestReadsTheStartAndTheEndOfALargeFile) {
  testing::TempDir dir;
  const std::string big = dir / "big.zvx";
  write_file(big, "");
  fs::resize_file(big, std::uintmax_t{64} << 30);
  // Zeros decode to the key over and over, each position one letter: text
  // whose positions do not agree.
  const auto zeros = encode(dir, {"-t", "big.zvx"}, kPassword + "\n");
  EXPECT_EQ(zeros.status, 1) << zeros.err;
  EXPECT_NE(zeros.err.find("the password is wrong"), std::string::npos) << zeros.err;
}

// -c and -t read their file as any pass does: beside another reader, but
// not while a pass writes it.
TEST(Cli, StandardOutputAndTestReadBesideReadersButNotBesideAWriter) {
  testing::TempDir dir;
  write_file(dir / "a", xor_reference("plain text\n", kKey));
  const int held = ::open((dir / "a").c_str(), O_RDONLY);
  for (const char* option : {"-c", "-t"}) {
    for (const int lock : {LOCK_SH, LOCK_EX}) {
      SCOPED_TRACE(std::string(option) +
                   (lock == LOCK_SH ? ", read by another" : ", written by another"));
      ASSERT_EQ(::flock(held, lock | LOCK_NB), 0);
      const auto run = encode(dir, {option, "a"});
      if (lock == LOCK_SH) {
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, std::string(option) == "-c" ? "plain text\n" : "a: ASCII text\n");
      } else {
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "zelvo-encode: a: in use by another pass -- unchanged\n");
      }
      ::flock(held, LOCK_UN);
    }
  }
  ::close(held);
}

// -n holds to the end: a .zvx that appears while the pass runs is kept,
// and the run says why it wrote nothing.
TEST(Cli, NeverReplaceKeepsAnOutputThatAppearsMidway) {
  testing::TempDir dir;
  const std::string source = dir / "big";
  int err[2];
  ASSERT_EQ(::pipe(err), 0);
  const pid_t child = started_on_a_big_file(dir, source, std::uintmax_t{1} << 30, {"-q", "-n"},
                                            source + ".zvxzelvo", err[1]);
  ASSERT_GT(child, 0);
  ::close(err[1]);
  write_file(source + ".zvx", "appeared");
  std::string said;
  char chunk[256];
  for (ssize_t n; (n = ::read(err[0], chunk, sizeof chunk)) > 0;)
    said.append(chunk, static_cast<std::size_t>(n));
  ::close(err[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(said, "zelvo-encode: cannot create " + source + ".zvx: File exists\n");
  EXPECT_EQ(read_file(source + ".zvx"), "appeared");
  EXPECT_FALSE(fs::exists(source + ".zvxzelvo"));
}

// A second stop signal while the first is handled changes nothing: the
// status names the first.
TEST(Cli, TheFirstOfTwoStopSignalsNamesTheExitStatus) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "that runtime runs handlers at a point of its own, and now and then not at all";
#endif
  testing::TempDir dir;
  const std::string source = dir / "big";
  const pid_t child =
      started_on_a_big_file(dir, source, std::uintmax_t{2} << 30, {"-q"}, source + ".zvxzelvo");
  ASSERT_GT(child, 0);
  ::kill(child, SIGTERM);
  // Two signals pending at once are taken lowest number first: the second
  // is sent once the first is no longer pending, as when a user presses
  // Ctrl-C after a logout began.
  const auto pending_term = [&] {
    std::ifstream status("/proc/" + std::to_string(child) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("ShdPnd:") || line.starts_with("SigPnd:")) {
        if (std::stoull(line.substr(7), nullptr, 16) & (1ull << (SIGTERM - 1))) return true;
      }
    }
    return false;
  };
  while (pending_term()) std::this_thread::yield();
  const int status = testing::signal_and_wait(child, SIGINT);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  EXPECT_FALSE(fs::exists(source + ".zvxzelvo"));
  EXPECT_FALSE(fs::exists(source + ".zvx"));
}

// A password file that is a FIFO nobody writes waits; Ctrl-C ends the wait
// as an interruption, not as a file that could not be read.
TEST(Cli, CtrlCWhileThePasswordFileWaitsIsAnInterruption) {
  testing::TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pw").c_str(), 0600), 0);
  write_file(dir / "a", "plain");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(20);
    ::execl(ZELVO_ENCODE, ZELVO_ENCODE, "--password-file", (dir / "pw").c_str(),
            (dir / "a").c_str(), nullptr);
    ::_exit(127);
  }
  // The sign that it waits: the FIFO is open, which comes after the
  // handlers are in place.
  const auto holds_the_fifo = [&] {
    std::error_code error;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(child) + "/fd", error)) {
      if (fs::read_symlink(fd.path(), error) == dir / "pw") return true;
    }
    return false;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!holds_the_fifo() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const int status = testing::signal_and_wait(child, SIGINT);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_FALSE(fs::exists(dir / "a.zvx"));
}

// The password is in memory while it runs: a crash must not write it to a
// core file, whatever the core limit it was started with.
TEST(Cli, ACrashWritesNoCoreFile) {
  const auto crash_in = [](const testing::TempDir& dir, const char* program,
                           std::vector<const char*> args) {
    const pid_t child = ::fork();
    if (child == 0) {
      (void)!::chdir(dir.path().c_str());
      const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
      ::setrlimit(RLIMIT_CORE, &unlimited);
      ::alarm(20);
      args.insert(args.begin(), program);
      args.push_back(nullptr);
      ::execv(program, const_cast<char* const*>(args.data()));
      ::_exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(child, SIGABRT);
    int status = 0;
    ::waitpid(child, &status, 0);
    return std::any_of(fs::directory_iterator(dir.path()), fs::directory_iterator(),
                       [](const fs::directory_entry& entry) {
                         return entry.path().filename().string().starts_with("core");
                       });
  };
  testing::TempDir control;
  if (!crash_in(control, "/bin/sleep", {"10"})) {
    GTEST_SKIP() << "this machine writes no core file to the working folder "
                    "(kernel.core_pattern is not a plain name)";
  }
  testing::TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pw").c_str(), 0600), 0);  // waits there, started up
  EXPECT_FALSE(crash_in(dir, ZELVO_ENCODE, {"--password-file", "pw", "a"}));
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
  // The GNU form: name and version, then copyright and licence.
  EXPECT_TRUE(version.out.starts_with("zelvo-encode (Zelvo's Encoder) 1.")) << version.out;
  EXPECT_NE(version.out.find("\nCopyright (C) "), std::string::npos) << version.out;
  EXPECT_NE(version.out.find("\nLicense: "), std::string::npos) << version.out;

  // Lost on a full disk: a failure, with its reason.
  for (const char* option : {"-h", "--version"}) {
    const auto lost = run_program({ZELVO_ENCODE, option}, "",
                                  [] { ::dup2(::open("/dev/full", O_WRONLY), STDOUT_FILENO); });
    EXPECT_EQ(lost.status, 1) << option;
    EXPECT_NE(lost.err.find("standard output: No space left on device"), std::string::npos)
        << lost.err;
  }
}

// A name may hold any byte: control bytes reach the terminal escaped, so a
// name cannot clear the screen or fake a line of output.
TEST(Cli, ControlBytesInANameAreShownEscaped) {
  testing::TempDir dir;
  const std::string name = "a\x1b[2Jb\nzelvo-encode: all done\r";
  const auto run = encode(dir, {name});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("zelvo-encode: cannot open a\\x1b[2Jb\\nzelvo-encode: all done\\r: No "
                         "such file or directory\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
}

}  // namespace
}  // namespace zelvo
