// zelvo-encode on a real terminal (a pty): the password asked twice
// without echo, the replace question in the user's language, Ctrl-C and
// Ctrl-D at the prompt, the progress line, and the terminal left as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/cli_run.h"

namespace zelvo {
namespace {

using testing::kKey;
using testing::kPassword;
using testing::read_file;
using testing::write_file;
using testing::xor_reference;
namespace fs = std::filesystem;

// The program on a terminal of its own, with a deadline for everything;
// standard input from `input` and standard output to `output` when they
// name files.
class OnATerminal {
 public:
  OnATerminal(const testing::TempDir& dir, const std::vector<std::string>& args,
              const std::vector<std::string>& environment = {}, unsigned short columns = 80,
              const std::string& typed_ahead = "", const std::string& input = "",
              const std::string& output = "") {
    const winsize size{24, columns, 0, 0};
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    ::tcgetattr(slave_, &before_);
    if (!typed_ahead.empty()) {
      // Before the program even starts, and in the terminal's input by the
      // time it does: the kernel hands it over on a worker of its own.
      type(typed_ahead);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      for (int queued = 0; ::ioctl(slave_, FIONREAD, &queued) == 0 &&
                           queued < static_cast<int>(typed_ahead.size()) &&
                           std::chrono::steady_clock::now() < deadline;) {
        std::this_thread::yield();
      }
    }
    child_ = ::fork();
    if (child_ == 0) {
      ::setsid();
      ::ioctl(slave_, TIOCSCTTY, 0);
      for (int fd = 0; fd < 3; ++fd) ::dup2(slave_, fd);
      ::close(master_);
      (void)!::chdir(dir.path().c_str());
      if (!input.empty()) ::dup2(::open(input.c_str(), O_RDONLY), STDIN_FILENO);
      if (!output.empty()) {
        ::dup2(::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
      }
      ::setenv("TERM", "xterm", 1);
      ::setenv("LANG", "C.UTF-8", 1);
      for (const std::string& setting : environment) {
        const auto at = setting.find('=');
        if (at == std::string::npos) {
          ::unsetenv(setting.c_str());
        } else {
          ::setenv(setting.substr(0, at).c_str(), setting.substr(at + 1).c_str(), 1);
        }
      }
      std::vector<char*> argv{const_cast<char*>(ZELVO_ENCODE)};
      for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      ::alarm(30);
      ::execv(ZELVO_ENCODE, argv.data());
      ::_exit(127);
    }
  }
  OnATerminal(const OnATerminal&) = delete;
  OnATerminal& operator=(const OnATerminal&) = delete;
  ~OnATerminal() {
    if (child_ > 0 && status_ < 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    ::close(master_);
    ::close(slave_);
  }

  // Reads what the terminal shows until `wanted` appears (true) or 10 s pass;
  // a quiet moment on a busy machine is waited through.
  bool shows(const std::string& wanted) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (seen_.find(wanted, looked_) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      read_some(100);
    }
    looked_ = seen_.find(wanted, looked_) + wanted.size();
    return true;
  }
  void type(const std::string& keys) { (void)!::write(master_, keys.data(), keys.size()); }
  // The window is resized, as a user drags it: the program is told by SIGWINCH.
  void resize(unsigned short columns) {
    const winsize size{24, columns, 0, 0};
    ::ioctl(master_, TIOCSWINSZ, &size);
  }
  bool echoes() const {
    termios flags{};
    return ::tcgetattr(slave_, &flags) == 0 && (flags.c_lflag & ECHO) != 0;
  }
  void interrupt() {
    ::kill(child_, SIGINT);
    interrupted_ = true;
  }

  // The exit status once the program ends (-1 when it did not, in 20 s, or
  // was killed), with the rest of what it showed read.
  int status() {
    for (int wait = 0; wait < 2000 && status_ < 0; ++wait) {
      int raw = 0;
      if (::waitpid(child_, &raw, WNOHANG) == child_) {
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw);
        break;
      }
      read_some(10);
#if defined(__SANITIZE_THREAD__)
      // See signal_and_wait: its runtime may never run the handler.
      if (interrupted_ && wait % 100 == 99) ::kill(child_, SIGINT);
#endif
    }
    while (read_some(50)) {
    }
    return status_;
  }
  const std::string& seen() const {
    return seen_;
  }
  // The terminal's modes are as they were before the program ran.
  bool left_as_it_was() const {
    termios after{};
    ::tcgetattr(slave_, &after);
    return after.c_lflag == before_.c_lflag && after.c_iflag == before_.c_iflag &&
           after.c_oflag == before_.c_oflag;
  }

 private:
  bool read_some(int milliseconds) {
    pollfd ready{master_, POLLIN, 0};
    if (::poll(&ready, 1, milliseconds) != 1) return false;
    char chunk[4096];
    const ssize_t n = ::read(master_, chunk, sizeof chunk);
    if (n <= 0) return false;
    seen_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  int master_ = -1;
  int slave_ = -1;
  pid_t child_ = -1;
  int status_ = -1;
  bool interrupted_ = false;
  termios before_{};
  std::string seen_;
  std::size_t looked_ = 0;
};

TEST(CliTerminal, ThePasswordAndTheQuestionOnATerminal) {
  struct Case {
    const char* what;
    std::vector<std::string> steps;  // "prompt>typed" pairs; a typed "^C" interrupts
    bool existing;                   // a.zvx there before, holding "old"
    int status;
    const char* a_zvx;  // "enc", "old" or "" for absent
    const char* shown;  // also shown, when not null
    std::vector<std::string> environment = {};
    std::string typed_ahead = "";
  };
  const std::string pw = kPassword + "\n";
  const Case cases[] = {
      {"the same twice",
       {"Password: >" + pw, "Password again: >" + pw},
       false,
       0,
       "enc",
       "Password: \r\nPassword again: \r\n"},
      {"two that differ",
       {"Password: >" + pw, "Password again: >other\n"},
       false,
       1,
       "",
       "the two passwords differ"},
      {"Ctrl-D at the first",
       {"Password: >\x04"},
       false,
       1,
       "",
       "Password: \r\nzelvo-encode: no password was given"},
      {"Ctrl-C at the first", {"Password: >^C"}, false, 130, "", nullptr},
      {"typed ahead is not the password",
       {"Password: >" + pw, "Password again: >" + pw},
       false,
       0,
       "enc",
       nullptr,
       {},
       "typed-too-early\n"},
      {"existing, answered y",
       {"Password: >" + pw, "Password again: >" + pw, "[y/N] >y\n"},
       true,
       0,
       "enc",
       nullptr},
      {"existing, answered Y",
       {"Password: >" + pw, "Password again: >" + pw, "[y/N] >Y\n"},
       true,
       0,
       "enc",
       nullptr},
      {"existing, answered yes",
       {"Password: >" + pw, "Password again: >" + pw, "[y/N] >yes\n"},
       true,
       0,
       "enc",
       nullptr},
      {"existing, answered with Enter",
       {"Password: >" + pw, "Password again: >" + pw, "[y/N] >\n"},
       true,
       1,
       "old",
       "a.zvx exists; not replaced"},
      {"existing, answered e in English",
       {"Password: >" + pw, "Password again: >" + pw, "[y/N] >e\n"},
       true,
       1,
       "old",
       nullptr},
      {"existing, Turkish, answered e",
       {"Parola: >" + pw, "Parola (tekrar): >" + pw, "[e/H] >e\n"},
       true,
       0,
       "enc",
       nullptr,
       {"LANG=tr_TR.UTF-8"}},
      {"existing, Turkish, answered evet",
       {"Parola: >" + pw, "Parola (tekrar): >" + pw, "[e/H] >evet\n"},
       true,
       0,
       "enc",
       nullptr,
       {"LANG=tr_TR.UTF-8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.environment.empty() && !testing::has_turkish_locale()) continue;
    testing::TempDir dir;
    write_file(dir / "a", "on a terminal");
    if (c.existing) write_file(dir / "a.zvx", "old");
    OnATerminal terminal(dir, {"-q", "a"}, c.environment, 80, c.typed_ahead);
    for (const std::string& step : c.steps) {
      const auto at = step.find('>');
      ASSERT_TRUE(terminal.shows(step.substr(0, at))) << terminal.seen();
      if (step.substr(0, at).find("assword") != std::string::npos ||
          step.substr(0, at).find("Parola") != std::string::npos) {
        EXPECT_FALSE(terminal.echoes());
      }
      const std::string typed = step.substr(at + 1);
      typed == "^C" ? terminal.interrupt() : terminal.type(typed);
    }
    const int status = terminal.status();
    EXPECT_EQ(status, c.status) << terminal.seen();
    EXPECT_EQ(terminal.seen().find(kPassword), std::string::npos) << "echoed: " << terminal.seen();
    EXPECT_EQ(terminal.seen().find("other"), std::string::npos) << "echoed: " << terminal.seen();
    if (c.shown) {
      EXPECT_NE(terminal.seen().find(c.shown), std::string::npos) << terminal.seen();
    }
    if (std::string(c.what) == "Ctrl-D at the first") {
      EXPECT_EQ(terminal.seen().find("again"), std::string::npos);
    }
    EXPECT_TRUE(terminal.left_as_it_was());
    const std::string a_zvx = c.a_zvx;
    if (a_zvx.empty()) {
      EXPECT_FALSE(fs::exists(dir / "a.zvx"));
    } else {
      EXPECT_EQ(read_file(dir / "a.zvx"),
                a_zvx == "enc" ? xor_reference("on a terminal", kKey) : "old");
    }
  }
}

// With the data on standard input (no FILE, or -), the password is still
// asked on the terminal, which is not that input.
TEST(CliTerminal, ThePasswordIsAskedOnTheTerminalWhileStandardInputIsTheData) {
  const std::string pw = kPassword + "\n";
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "-" : "no FILE");
    testing::TempDir dir;
    write_file(dir / "a", "piped in");
    OnATerminal terminal(dir, named ? std::vector<std::string>{"-"} : std::vector<std::string>{},
                         {}, 80, "", dir / "a", dir / "out");
    ASSERT_TRUE(terminal.shows("Password: ")) << terminal.seen();
    terminal.type(pw);
    ASSERT_TRUE(terminal.shows("Password again: ")) << terminal.seen();
    terminal.type(pw);
    EXPECT_EQ(terminal.status(), 0) << terminal.seen();
    EXPECT_EQ(terminal.seen().find(kPassword), std::string::npos) << terminal.seen();
    EXPECT_EQ(read_file(dir / "out"), xor_reference("piped in", kKey));
  }
}

// Encoded bytes never go to a terminal unless forced.
TEST(CliTerminal, EncodedDataIsNotWrittenToATerminal) {
  testing::TempDir dir;
  write_file(dir / "a", "on a terminal");
  write_file(dir / ".p", kPassword + "\n");
  for (const char* option : {"-c", "-"}) {
    SCOPED_TRACE(option);
    std::vector<std::string> args{"--password-file", ".p", option};
    if (std::string(option) == "-c") args.push_back("a");
    OnATerminal refused(dir, args);
    EXPECT_EQ(refused.status(), 1);
    EXPECT_NE(refused.seen().find("encoded data is not written to a terminal (use -f to force)"),
              std::string::npos)
        << refused.seen();
  }
  // Nor is typed text taken as encoded data to decode or to test.
  for (const char* option : {"-d", "-t"}) {
    SCOPED_TRACE(option);
    OnATerminal typed(dir, {option, "--password-file", ".p", "-"});
    EXPECT_EQ(typed.status(), 1);
    EXPECT_NE(typed.seen().find("encoded data is not read from a terminal (use -f to force)"),
              std::string::npos)
        << typed.seen();
  }
  // With no FILE, a terminal is not taken for the data: a FILE was forgotten.
  for (const char* option : {"-q", "-d", "-t", "-f"}) {
    SCOPED_TRACE(std::string("no FILE, ") + option);
    OnATerminal none(dir, {option, "--password-file", ".p"}, {}, 80, "", "");
    EXPECT_EQ(none.status(), 2);
    EXPECT_NE(none.seen().find("zelvo-encode: no FILE given\r\n"), std::string::npos)
        << none.seen();
  }
  // What -t writes is a kind, not encoded data: a terminal may have it.
  write_file(dir / "a.zvx", xor_reference("%PDF-1.7\n%\xe2\xe3\xcf\xd3\n", kKey));
  OnATerminal tested(dir, {"-t", "--password-file", ".p", "-"}, {}, 80, "", dir / "a.zvx");
  EXPECT_EQ(tested.status(), 0) << tested.seen();
  EXPECT_NE(tested.seen().find("-: PDF document, version 1.7\r\n"), std::string::npos)
      << tested.seen();
  OnATerminal forced(dir, {"-f", "--password-file", ".p", "-c", "a"});
  EXPECT_EQ(forced.status(), 0);
  EXPECT_NE(forced.seen().find(xor_reference("on a terminal", kKey).substr(0, 4)),
            std::string::npos);
}

// The progress line fits the terminal, so a long name never wraps into
// stale lines; it shows a middle figure, then 100% and a line end. A dumb
// terminal gets none.
TEST(CliTerminal, TheProgressLineFitsTheTerminalAndEndsWithTheLine) {
  testing::TempDir dir;
  const std::string name = std::string(120, 'n');
  write_file(dir / name, "");
  fs::resize_file(dir / name, std::uintmax_t{768} << 20);  // long enough for several lines
  write_file(dir / ".p", "k\n");
  OnATerminal terminal(dir, {"--password-file", ".p", name}, {}, 60);
  ASSERT_EQ(terminal.status(), 0) << terminal.seen();
  const std::string& seen = terminal.seen();
  EXPECT_NE(seen.find("100%"), std::string::npos) << seen;
  EXPECT_TRUE(seen.ends_with(" left\r\n")) << seen;
  bool middle = false;
  std::size_t start = 0;
  for (std::size_t at; (at = seen.find('\r', start)) != std::string::npos; start = at + 1) {
    const std::string drawn = seen.substr(start, at - start);
    const std::string line = drawn.starts_with("\x1b[K") ? drawn.substr(3) : drawn;
    EXPECT_LT(line.size(), 60u) << line;
    for (int percent = 1; percent < 100; ++percent) {
      char figure[8];
      std::snprintf(figure, sizeof figure, " %d%%", percent);
      middle = middle || line.find(figure) != std::string::npos;
    }
  }
  EXPECT_TRUE(middle) << seen;
  fs::remove(dir / (name + ".zvx"));

  // Resized while it runs, the lines fit the new width; a terminal that
  // gives no width is taken as 80 columns.
  OnATerminal resized(dir, {"--password-file", ".p", name}, {}, 100);
  ASSERT_TRUE(resized.shows("%")) << resized.seen();
  resized.resize(40);
  ASSERT_EQ(resized.status(), 0) << resized.seen();
  const std::string last =
      resized.seen().substr(resized.seen().rfind('\r', resized.seen().size() - 3) + 1);
  EXPECT_LT(last.size(), 40u + 5) << last;  // a line end and the erase sequence
  EXPECT_NE(last.find("100%"), std::string::npos) << last;
  fs::remove(dir / (name + ".zvx"));
  OnATerminal no_width(dir, {"--password-file", ".p", name}, {}, 0);
  ASSERT_EQ(no_width.status(), 0) << no_width.seen();
  EXPECT_NE(no_width.seen().find("100%"), std::string::npos) << no_width.seen();
  fs::remove(dir / (name + ".zvx"));

  // Many files make one line for the whole run, drawn in place, that ends
  // once; a message in between gets a line of its own.
  std::vector<std::string> args{"--password-file", ".p"};
  for (int i = 0; i < 30; ++i) {
    const std::string file = "many" + std::to_string(i);
    write_file(dir / file, std::string(1000, 'x'));
    args.push_back(file);
  }
  args.push_back("absent");
  OnATerminal many(dir, args, {}, 80);
  EXPECT_EQ(many.status(), 1) << many.seen();  // the absent one
  const std::string& run = many.seen();
  EXPECT_NE(run.find(" 30/30  100%"), std::string::npos) << run;
  EXPECT_EQ(std::count(run.begin(), run.end(), '\n'), 1)
      << run;  // the message's: the line gave way to it
  EXPECT_NE(run.find("\r\x1b[Kzelvo-encode: cannot open absent"), std::string::npos) << run;

  OnATerminal dumb(dir, {"--password-file", ".p", name}, {"TERM=dumb"}, 60);
  ASSERT_EQ(dumb.status(), 0) << dumb.seen();
  EXPECT_EQ(dumb.seen().find('%'), std::string::npos) << dumb.seen();
}

// A file under the output's temporary name, left by a run that was
// killed, is no question: it is kept as it is, said once (not with -q),
// and the output goes by another name.
TEST(CliTerminal, ALeftoverOfAKilledRunIsToldOnceAndKept) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* leftover;
    const char* output;
    bool told;
  };
  const Case cases[] = {
      {"in place", {"-i", "a"}, "azelvo", "a", true},
      {"a new output", {"a"}, "a.zvxzelvo", "a.zvx", true},
      {"-o", {"-o", "out", "a"}, "outzelvo", "out", true},
      {"in place, -q", {"-q", "-i", "a"}, "azelvo", "a", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    write_file(dir / "a", "on a terminal");
    write_file(dir / c.leftover, "left by a killed run");
    write_file(dir / ".p", "k\n");
    std::vector<std::string> args{"--password-file", ".p"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    OnATerminal terminal(dir, args);
    ASSERT_EQ(terminal.status(), 0) << terminal.seen();
    const std::string& seen = terminal.seen();
    EXPECT_EQ(seen.find("[y/N]"), std::string::npos) << seen;
    const std::string note = "zelvo-encode: a: " + std::string(c.leftover) +
                             " remains from an earlier run -- left as it is\r\n";
    std::size_t notes = 0;
    for (auto at = seen.find(note); at != std::string::npos; at = seen.find(note, at + 1)) ++notes;
    EXPECT_EQ(notes, c.told ? 1u : 0u) << seen;
    EXPECT_EQ(read_file(dir / c.leftover), "left by a killed run");
    EXPECT_EQ(read_file(dir / c.output), xor_reference("on a terminal", "k"));
    // Nothing else is left behind: the other name went with its rename.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()),
              std::string(c.output) == "a" ? 3 : 4);
  }
}

// Two files, or a walk, make one line for the whole run: the file of all,
// the bytes of all, one line end at the end. A single file has its own
// line, without a count of files.
TEST(CliTerminal, SeveralFilesOrAWalkHaveOneLineForTheWholeRun) {
  struct Case {
    const char* what;
    std::vector<std::string> files;
    std::vector<std::string> shown;
    std::vector<std::string> not_shown;
  };
  const Case cases[] = {
      {"two files", {"a", "b"}, {"a  1/2   50%", "b  2/2  100%"}, {"0/2"}},
      {"a walk", {"-r", "tree"}, {"tree/c  1/2   50%", "tree/d  2/2  100%"}, {"0/2", "/0"}},
      {"one file", {"a"}, {"a  100%"}, {"1/1", "/0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    fs::create_directory(dir / "tree");
    for (const char* name : {"a", "b", "tree/c", "tree/d"})
      write_file(dir / name, std::string(1000, 'x'));
    write_file(dir / ".p", "k\n");
    std::vector<std::string> args{"--password-file", ".p"};
    args.insert(args.end(), c.files.begin(), c.files.end());
    OnATerminal terminal(dir, args);
    ASSERT_EQ(terminal.status(), 0) << terminal.seen();
    const std::string& seen = terminal.seen();
    for (const std::string& wanted : c.shown)
      EXPECT_NE(seen.find(wanted), std::string::npos) << seen;
    for (const std::string& unwanted : c.not_shown)
      EXPECT_EQ(seen.find(unwanted), std::string::npos) << seen;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), '\n'), 1) << seen;
    EXPECT_TRUE(seen.ends_with(" left\r\n")) << seen;
  }
}

// The owner of a tree swaps a folder, and a file, for links while the walk
// waits at a question inside that folder: the rest of the walk stays in
// the folder it listed, and what the links point to is left alone.
TEST(CliTerminal, AFolderOrFileSwappedForALinkDuringTheWalkIsNotFollowed) {
  testing::TempDir dir;
  fs::create_directories(dir / "tree/sub");
  fs::create_directories(dir / "victim");
  for (const char* name : {"a", "b", "c"})
    write_file(dir / ("tree/sub/" + std::string(name)), name);
  write_file(dir / "tree/sub/a.zvx", "old");
  for (const char* name : {"b", "c"}) write_file(dir / ("victim/" + std::string(name)), "victim's");
  write_file(dir / ".p", "k\n");
  OnATerminal terminal(dir, {"-q", "-r", "--password-file", ".p", "tree"});
  ASSERT_TRUE(terminal.shows("[y/N] ")) << terminal.seen();
  fs::rename(dir / "tree/sub", dir / "tree/sub.real");
  fs::create_directory_symlink(dir / "victim", dir / "tree/sub");
  fs::remove(dir / "tree/sub.real/b");
  fs::create_symlink(dir / "victim/b", dir / "tree/sub.real/b");
  terminal.type("y\n");

  EXPECT_EQ(terminal.status(), 0) << terminal.seen();  // the link b is passed over
  EXPECT_EQ(read_file(dir / "tree/sub.real/a.zvx"), xor_reference("a", "k"));
  EXPECT_EQ(read_file(dir / "tree/sub.real/c.zvx"), xor_reference("c", "k"));
  for (const char* name : {"b", "c"})
    EXPECT_EQ(read_file(dir / ("victim/" + std::string(name))), "victim's");
  for (const auto& entry : fs::directory_iterator(dir / "victim")) {
    EXPECT_TRUE(entry.path().filename() == "b" || entry.path().filename() == "c") << entry.path();
  }
  EXPECT_FALSE(fs::exists(dir / "tree/sub.real/b.zvx"));
}

}  // namespace
}  // namespace zelvo
