// "Kapat" and closing the window both end the program with exit code 0.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <thread>

#include "app/run_encoder.h"
#include "tests/run_program.h"
#include "tests/temp_dir.h"
#include "ui/encode_unit1.h"

namespace {

int exit_status_of(const std::function<void(TForm1&)>& user) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(20);  // a program that would not end fails the test instead of hanging it
    char name[] = "zelvo-encoder";
    char* argv[] = {name, nullptr};
    ::_exit(run_encoder(1, argv, [&](TForm1& window) {
      QTimer::singleShot(0, &window, [&window, &user] { user(window); });
    }));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(ExitCode, KapatEndsTheProgramWithZero) {
  EXPECT_EQ(exit_status_of([](TForm1& window) { window.Button5->click(); }), 0);
}

TEST(ExitCode, ClosingTheWindowEndsTheProgramWithZero) {
  EXPECT_EQ(exit_status_of([](TForm1& window) { window.close(); }), 0);
}

// A file-size limit must fail a write (as a full disk), not kill the window.
TEST(ExitCode, TheWindowOutlivesAFileSizeLimit) {
  EXPECT_EQ(exit_status_of([](TForm1& window) {
              struct sigaction action {};
              ::sigaction(SIGXFSZ, nullptr, &action);
              if (action.sa_handler != SIG_IGN) ::_exit(3);
              window.Button5->click();
            }),
            0);
}

// The password is in its memory: no core file, and no other process of the
// user reads it.
TEST(ExitCode, TheWindowKeepsItsMemoryPrivate) {
#if defined(__SANITIZE_ADDRESS__)
  constexpr bool kDumpableChecked = false;  // that build's leak checker needs it
#else
  constexpr bool kDumpableChecked = true;
#endif
  EXPECT_EQ(exit_status_of([](TForm1& window) {
              rlimit core{};
              ::getrlimit(RLIMIT_CORE, &core);
              if (core.rlim_cur != 0) ::_exit(3);
              if (kDumpableChecked && ::prctl(PR_GET_DUMPABLE) != 0) ::_exit(4);
              window.Button5->click();
            }),
            0);
}

// A logout (SIGTERM, SIGHUP) or Ctrl-C in the terminal that started it: idle,
// the window ends at once; during a pass, the pass stops after its block,
// its temporary file goes and the source stays as it was. Either way the
// exit code names the signal.
TEST(ExitCode, AStoppingSignalEndsTheWindowWith128PlusItAndLeavesNothing) {
  EXPECT_EQ(exit_status_of([](TForm1&) { ::raise(SIGTERM); }), 128 + SIGTERM);
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    zelvo::testing::TempDir dir;
    const std::string big = dir / "big";
    zelvo::testing::write_file(big, "");
    std::filesystem::resize_file(big, std::uintmax_t{2} << 30);  // sparse: long, yet cheap
    const int status = exit_status_of([&](TForm1& window) {
      window.open_source(big);
      window.Edit3->setText("k");
      window.Edit6->setText("k");
      std::thread([&] {
        while (!std::filesystem::exists(big + ".zvxzelvo")) {
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ::kill(::getpid(), signal);
      }).detach();
      window.BitBtn1->click();
    });
    EXPECT_EQ(status, 128 + signal);
    EXPECT_FALSE(std::filesystem::exists(big + ".zvxzelvo"));
    EXPECT_FALSE(std::filesystem::exists(big + ".zvx"));
    EXPECT_EQ(std::filesystem::file_size(big), std::uintmax_t{2} << 30);
  }
}

// The developer's tool that hosts a pass in the window stops the same way.
TEST(ExitCode, TheWindowHostedPassToolStopsOnASignalAndLeavesNothing) {
  zelvo::testing::TempDir dir;
  const std::string big = dir / "big";
  zelvo::testing::write_file(big, "");
  std::filesystem::resize_file(big, std::uintmax_t{2} << 30);
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(20);
    ::execl(ZELVO_WINDOW_PASS, ZELVO_WINDOW_PASS, big.c_str(), (big + ".zvx").c_str(), "--key", "k",
            nullptr);
    ::_exit(127);
  }
  while (!std::filesystem::exists(big + ".zvxzelvo")) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  const int status = zelvo::testing::signal_and_wait(child, SIGTERM);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  EXPECT_FALSE(std::filesystem::exists(big + ".zvxzelvo"));
  EXPECT_FALSE(std::filesystem::exists(big + ".zvx"));
}

}  // namespace
