#include "app/run_encoder.h"

#include <unistd.h>
#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/secrets.h"
#include "engine/system/file_size_signal.h"
#include "engine/system/posix/stop_signals.h"
#include "front/window_arguments.h"
#include "ui/encode_unit1.h"
#include "ui/qt_translation.h"

namespace {

// How many arguments Qt may read for its own options (-reverse, -style...):
// those before "--", after which every argument is a file.
int qt_argument_count(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--") return i;
  }
  return argc;
}

}  // namespace

int run_encoder(int argc, char** argv, const std::function<void(TForm1&)>& started) {
  zelvo::ignore_file_size_signal();
  zelvo::keep_memory_private();
  // A logout, a closed terminal or Ctrl-C in it stop a pass after its
  // block, so that nothing half-written is left behind.
  zelvo::stop_on_signals({SIGINT, SIGTERM, SIGHUP, SIGQUIT});

  // `zelvo-encoder [FILE]`: a file manager's "Open with" gives the file.
  // Read before the window system is reached, so that --help and
  // --version answer without a display.
  const zelvo::WindowArguments arguments =
      zelvo::read_window_arguments(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
  switch (arguments.action) {
    case zelvo::WindowArguments::Action::usage_error:
      std::fprintf(stderr, "zelvo-encoder: %s\n%s", arguments.error.c_str(), zelvo::kWindowHelp);
      return zelvo::kUsageError;
    case zelvo::WindowArguments::Action::help:
      std::fputs(zelvo::kWindowHelp, stdout);
      return 0;
    case zelvo::WindowArguments::Action::version:
      std::fputs(zelvo::window_version(ZELVO_VERSION).c_str(), stdout);
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    case zelvo::WindowArguments::Action::open_window:
      break;
  }
  const std::vector<std::string>& files = arguments.files;

  // Without a display Qt aborts with advice about reinstalling: say what
  // is missing instead (a platform asked for by name is Qt's to find).
  const auto unset = [](const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr || *value == '\0';
  };
  if (unset("QT_QPA_PLATFORM") && unset("DISPLAY") && unset("WAYLAND_DISPLAY")) {
    std::fputs("zelvo-encoder: no display: set DISPLAY or WAYLAND_DISPLAY, or use zelvo-encode\n",
               stderr);
    return 1;
  }
  int qt_argc = qt_argument_count(argc, argv);
  QApplication application(qt_argc, argv);
  install_qt_translation(application);
  TForm1 window;
  QSocketNotifier stop_notice(zelvo::stop_notice_fd(), QSocketNotifier::Read);
  QObject::connect(&stop_notice, &QSocketNotifier::activated, &window, [&window] {
    char drained[64];
    while (::read(zelvo::stop_notice_fd(), drained, sizeof drained) > 0) {
    }
    window.stop();
  });
  window.show();
  // Taken once the window shows, so that a notice about them stands over it.
  QTimer::singleShot(0, &window, [&window, &files] { window.open_given_files(files); });
  if (started) started(window);
  // A signal that came before the loop runs is met by the notice at once.
  return QApplication::exec();
}
