// How the program starts: a file from the command line, and Qt's own
// texts in the user's language.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/run_encoder.h"
#include "tests/temp_dir.h"
#include "ui/encode_unit1.h"

namespace {

// Runs the program in a child with the arguments and LANG; the check runs
// once the window is up and its result is the exit status.
int start(std::vector<std::string> args, const char* lang,
          const std::function<bool(TForm1&)>& check) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(20);
    ::setenv("LANG", lang, 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::unsetenv("LANGUAGE");
    args.insert(args.begin(), "zelvo-encoder");
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::_exit(run_encoder(static_cast<int>(args.size()), argv.data(), [&](TForm1& window) {
      QTimer::singleShot(0, &window, [&window, &check] { ::_exit(check(window) ? 0 : 1); });
    }));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(StartUp, AFileOnTheCommandLineIsTakenAsIfChosenInTheDialog) {
  zelvo::testing::TempDir dir;
  const std::string file = dir / "report.pdf";
  zelvo::testing::write_file(file, "x");
  EXPECT_EQ(start({file}, "C.UTF-8",
                  [&](TForm1& window) {
                    return window.Kaynak_Yolu == file && window.Hedef_Yolu == file + ".zvx" &&
                           window.Edit2->text() == "report.pdf.zvx" &&
                           !window.Edit1->text().isEmpty();
                  }),
            0);
  // A relative name is taken from the folder the program starts in.
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  EXPECT_EQ(
      start({"report.pdf"}, "C.UTF-8", [&](TForm1& window) { return window.Kaynak_Yolu == file; }),
      0);
  // A name that is not valid UTF-8 keeps its bytes: it names the file.
  const std::string odd = dir / "x\xe7.bin";
  zelvo::testing::write_file(odd, "x");
  EXPECT_EQ(
      start({"x\xe7.bin"}, "C.UTF-8", [&](TForm1& window) { return window.Kaynak_Yolu == odd; }),
      0);
  // A name that looks like an option, after --, and a file named -.
  for (const std::string name : {"-x", "-"}) {
    zelvo::testing::write_file(dir / name, "x");
    const std::vector<std::string> args =
        name == "-" ? std::vector<std::string>{"-"} : std::vector<std::string>{"--", name};
    EXPECT_EQ(
        start(args, "C.UTF-8", [&](TForm1& window) { return window.Kaynak_Yolu == dir / name; }), 0)
        << name;
  }
  std::filesystem::current_path(here);
  // Without one, nothing is chosen.
  EXPECT_EQ(start({}, "C.UTF-8",
                  [](TForm1& window) {
                    return window.Kaynak_Yolu.empty() && window.Edit1->text().isEmpty();
                  }),
            0);
}

TEST(StartUp, OptionsAndUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  for (const Case& c : {Case{{"--version"}, 0}, Case{{"-V"}, 0}, Case{{"--help"}, 0},
                        Case{{"--bogus"}, 2}, Case{{"a", "b"}, 2}}) {
    EXPECT_EQ(start(c.args, "C.UTF-8", [](TForm1&) { return false; }), c.status) << c.args[0];
  }
  // Without a display, the window says what is missing; help and version
  // need none.
  for (const char* option : {"", "--version", "--help"}) {
    int err[2];
    ASSERT_EQ(::pipe(err), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) ::unsetenv(name);
      ::dup2(err[1], STDERR_FILENO);
      ::dup2(::open("/dev/null", O_WRONLY), STDOUT_FILENO);
      char name[] = "zelvo-encoder";
      std::string arg = option;
      char* argv[] = {name, arg.data(), nullptr};
      ::_exit(run_encoder(*option ? 2 : 1, argv, {}));
    }
    ::close(err[1]);
    std::string said;
    char chunk[256];
    for (ssize_t n; (n = ::read(err[0], chunk, sizeof chunk)) > 0;) {
      said.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(err[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << option;
    EXPECT_EQ(WEXITSTATUS(status), *option ? 0 : 1) << option;
    EXPECT_EQ(said, *option ? ""
                            : "zelvo-encoder: no display: set DISPLAY or WAYLAND_DISPLAY, or use "
                              "zelvo-encode\n")
        << option;
  }
  // A version that could not be written is no success.
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(::open("/dev/full", O_WRONLY), STDOUT_FILENO);
    char name[] = "zelvo-encoder";
    char option[] = "--version";
    char* argv[] = {name, option, nullptr};
    ::_exit(run_encoder(2, argv, {}));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

// The question's buttons and the file dialog, as the user sees them.
bool texts_are(TForm1& window, const QString& yes, const QString& cancel, const QString& open,
               const QString& ok) {
  QMessageBox box(QMessageBox::NoIcon, "t", "q",
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, &window);
  QMessageBox notice(QMessageBox::NoIcon, "t", "n", QMessageBox::Ok, &window);
  QFileDialog dialog(&window);
  dialog.setOptions(QFileDialog::DontUseNativeDialog);
  const auto* buttons = dialog.findChild<QDialogButtonBox*>();
  QString open_text = buttons ? buttons->button(QDialogButtonBox::Open)->text() : QString();
  const bool same = box.button(QMessageBox::Yes)->text().remove('&') == yes &&
                    box.button(QMessageBox::Cancel)->text().remove('&') == cancel &&
                    notice.button(QMessageBox::Ok)->text().remove('&') == ok &&
                    open_text.remove('&') == open;
  if (!same) {
    std::fprintf(stderr, "seen: %s / %s / %s\n", qPrintable(box.button(QMessageBox::Yes)->text()),
                 qPrintable(box.button(QMessageBox::Cancel)->text()), qPrintable(open_text));
  }
  return same;
}

TEST(StartUp, QtsOwnTextsFollowTheLocale) {
  EXPECT_EQ(start({}, "tr_TR.UTF-8",
                  [](TForm1& window) {
                    return texts_are(window, "Evet", QString::fromUtf8("İptal"), "Aç", "Tamam");
                  }),
            0);
  EXPECT_EQ(start({}, "C.UTF-8",
                  [](TForm1& window) { return texts_are(window, "Yes", "Cancel", "Open", "OK"); }),
            0);
}

}  // namespace
