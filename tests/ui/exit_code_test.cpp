// "Kapat" and closing the window both end the program with exit code 0.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <QPushButton>
#include <QTimer>
#include <functional>

#include "app/run_encoder.h"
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

}  // namespace
