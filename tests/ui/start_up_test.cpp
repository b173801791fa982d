// How the program starts: a file from the command line, and Qt's own
// texts in the user's language.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/run_encoder.h"
#include "tests/temp_dir.h"
#include "ui/encode_unit1.h"

namespace {

// The file: URL of a path, its bytes percent-escaped.
std::string file_url(const std::string& path) {
  return "file://" + QByteArray::fromStdString(path).toPercentEncoding("/").toStdString();
}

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
  // A name that looks like an option, after --, and a file named -. After
  // -- even Qt's own options are files: -reverse does not flip the layout.
  for (const std::string name : {"-x", "-", "-reverse"}) {
    zelvo::testing::write_file(dir / name, "x");
    const std::vector<std::string> args =
        name == "-" ? std::vector<std::string>{"-"} : std::vector<std::string>{"--", name};
    EXPECT_EQ(start(args, "C.UTF-8",
                    [&](TForm1& window) {
                      return window.Kaynak_Yolu == dir / name &&
                             QApplication::layoutDirection() == Qt::LeftToRight;
                    }),
              0)
        << name;
  }
  // A path that begins as a URL would is a path when it names a file.
  std::filesystem::create_directories(dir.path() / "file:");
  zelvo::testing::write_file(dir / "file:/x", "x");
  EXPECT_EQ(start({"file:/x"}, "C.UTF-8",
                  [&](TForm1& window) { return window.Kaynak_Yolu == dir / "file:/x"; }),
            0);
  std::filesystem::current_path(here);
  // A file manager's file: URL (Exec=... %U) names the file by its bytes,
  // percent-escaped or not.
  const std::string spaced = dir / "a b.txt";
  zelvo::testing::write_file(spaced, "x");
  const std::pair<std::string, std::string> urls[] = {
      {file_url(odd), odd},
      {file_url(spaced), spaced},
      {"file://localhost" + file_url(odd).substr(7), odd},
      {"FILE://LOCALHOST" + file_url(odd).substr(7), odd},
      {"file://" + odd, odd},
      // Dolphin passes a path rebuilt from the name's text, with U+FFFD in
      // place of the byte, even for %U: the file is found again.
      {dir / "x\xef\xbf\xbd.bin", odd},
      {file_url(dir / "x\xef\xbf\xbd.bin"), odd},
  };
  for (const auto& [url, path] : urls) {
    EXPECT_EQ(start({url}, "C.UTF-8", [&](TForm1& window) { return window.Kaynak_Yolu == path; }),
              0)
        << url;
  }
  // Two names that show alike: neither is guessed.
  zelvo::testing::write_file(dir / "x\xe8.bin", "x");
  EXPECT_EQ(start({dir / "x\xef\xbf\xbd.bin"}, "C.UTF-8",
                  [&](TForm1& window) { return window.Kaynak_Yolu == dir / "x\xef\xbf\xbd.bin"; }),
            0);
  // Without one, nothing is chosen.
  EXPECT_EQ(start({}, "C.UTF-8",
                  [](TForm1& window) {
                    return window.Kaynak_Yolu.empty() && window.Edit1->text().isEmpty();
                  }),
            0);
}

// What a file manager may give besides one file, each told at once, before
// any password is typed: a folder is refused with the pass's own error for
// one, a name that no file can have (a NUL) likewise; of several files the
// first is taken, and a notice says so.
TEST(StartUp, AFolderOrANameNoFileCanHaveIsRefusedAtOnceAndOfSeveralFilesTheFirstIsTaken) {
  zelvo::testing::TempDir dir;
  const std::string thesis = dir / "thesis.odt";
  zelvo::testing::write_file(thesis, "my thesis");
  zelvo::testing::write_file(dir / "b.txt", "b");
  struct Row {
    std::vector<std::string> args;
    QString said;  // the box shown over the window
    QMessageBox::Icon icon;
    std::string taken;  // "" when refused
  };
  const QString notice = TForm1::kFirstFileTaken;
  const QString denied = "File access denied.";
  const QString invalid = "Invalid filename.";
  const auto error = QMessageBox::Critical;
  const std::string elsewhere = "file://otherhost" + file_url(thesis).substr(7);
  const Row rows[] = {
      {{dir.path().string()}, denied, error, ""},
      {{file_url(dir.path().string())}, denied, error, ""},
      {{file_url(thesis) + "%00.pdf"}, invalid, error, ""},
      {{elsewhere}, invalid, error, ""},
      {{"file:relative.txt"}, invalid, error, ""},
      {{thesis, dir / "b.txt"}, notice, QMessageBox::NoIcon, thesis},
      {{file_url(thesis), file_url(dir / "b.txt"), dir.path()},
       notice,
       QMessageBox::NoIcon,
       thesis},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(
        start(row.args, "C.UTF-8",
              [&](TForm1& window) {
                const auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box || box->text() != row.said || box->icon() != row.icon ||
                    window.Kaynak_Yolu != row.taken) {
                  return false;
                }
                if (row.icon == QMessageBox::NoIcon && box->windowTitle() != "Zelvo s Encoder") {
                  return false;
                }
                // Refused, nothing is chosen: Sifrele does nothing.
                window.Edit3->setText("k");
                window.Edit6->setText("k");
                if (row.taken.empty()) window.BitBtn1->click();
                return row.taken.empty() == window.Edit1->text().isEmpty();
              }),
        0)
        << row.args.front();
    EXPECT_EQ(zelvo::testing::read_file(thesis), "my thesis");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
  }
}

TEST(StartUp, OptionsAndUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  for (const Case& c : {Case{{"--version"}, 0}, Case{{"-V"}, 0}, Case{{"--help"}, 0},
                        Case{{"--bogus"}, 2}, Case{{"-reverse"}, 2}}) {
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

// Nothing is kept between runs, nor read from what Qt's dialog of another
// program kept in the shared QtProject.conf: opening and cancelling the
// file dialog leaves the user's folders as they were.
TEST(StartUp, TheFileDialogKeepsNothingBetweenRuns) {
  zelvo::testing::TempDir home;
  const std::filesystem::path config = home.path() / "config";
  const std::filesystem::path cache = home.path() / "cache";
  const std::filesystem::path runtime = home.path() / "runtime";
  const std::filesystem::path visited = home.path() / "visited";
  for (const auto& folder : {config, cache, runtime, visited}) {
    std::filesystem::create_directories(folder);
  }
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  const std::string url =
      QUrl::fromLocalFile(QString::fromStdString(visited.string())).toString().toStdString();
  const std::string kept = "[FileDialog]\nhistory=" + url + "\nlastVisited=" + url + "\n";
  zelvo::testing::write_file(config / "QtProject.conf", kept);

  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(20);
    ::setenv("HOME", home.path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    bool nothing_read = false;
    char name[] = "zelvo-encoder";
    char* argv[] = {name, nullptr};
    const int status = run_encoder(1, argv, [&](TForm1& window) {
      QTimer::singleShot(0, &window, [&] {
        // Cancelled once it shows.
        QTimer::singleShot(0, [] {
          if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->reject();
          }
        });
        window.button1->click();
        const QString seen = QString::fromStdString(visited.string());
        nothing_read = window.OpenDialog1 &&
                       window.OpenDialog1->directory().absolutePath() != seen &&
                       !window.OpenDialog1->history().contains(seen);
        window.Button5->click();  // the dialog goes with the window, as it would save then
      });
    });
    ::_exit(status == 0 && nothing_read ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(zelvo::testing::read_file(config / "QtProject.conf"), kept);
  // Nothing new but what fonts may cache.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
    const std::filesystem::path& path = entry.path();
    const bool expected = path == config || path == config / "QtProject.conf" || path == visited ||
                          path == runtime || path.string().starts_with(cache.string());
    EXPECT_TRUE(expected) << path;
  }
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
