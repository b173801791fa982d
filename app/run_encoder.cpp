#include "app/run_encoder.h"

#include <unistd.h>
#include <QApplication>
#include <QCommandLineParser>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/secrets.h"
#include "engine/system/file_size_signal.h"
#include "engine/system/posix/stop_signals.h"
#include "ui/encode_unit1.h"
#include "ui/qt_translation.h"

namespace {

constexpr const char* kHelp =
    "Usage: zelvo-encoder [FILE]...\n"
    "Opens the window of Zelvo's Encoder, with FILE chosen as the source when given.\n"
    "FILE may be a path or a file: URL; of several, the first is taken.\n"
    "\n"
    "Options:\n"
    "  -h, --help     Show this help.\n"
    "  -V, --version  Show the version.\n";

constexpr const char* kVersion = "zelvo-encoder (Zelvo's Encoder) " ZELVO_VERSION
                                 "\n"
                                 "Copyright (C) 2026 Zelvo.\n"
                                 "License: proprietary; all rights reserved.\n"
                                 "There is NO WARRANTY, to the extent permitted by law.\n";

// The FILE arguments' own bytes: through a QString a name that is not
// valid UTF-8 would name another file.
std::vector<std::string> file_arguments(int argc, char** argv) {
  std::vector<std::string> files;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (options_done || arg.empty() || arg[0] != '-' || arg == "-") {
      files.emplace_back(arg);
    }
  }
  return files;
}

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
  QCommandLineParser parser;
  const QCommandLineOption help = parser.addHelpOption();
  // -V, as the command line takes it.
  const QCommandLineOption version({"V", "version"}, "Show the version.");
  parser.addOption(version);
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  if (!parser.parse(arguments)) {
    std::fprintf(stderr, "zelvo-encoder: %s\n%s", qPrintable(parser.errorText()), kHelp);
    return 2;
  }
  if (parser.isSet(help)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (parser.isSet(version)) {
    std::fputs(kVersion, stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }
  const std::vector<std::string> files = file_arguments(argc, argv);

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
    window.stop(zelvo::stop_signal());
  });
  window.show();
  // Taken once the window shows, so that a notice about them stands over it.
  QTimer::singleShot(0, &window, [&window, &files] { window.open_given_files(files); });
  if (started) started(window);
  // A signal that came before the loop runs is met by the notice at once.
  return QApplication::exec();
}
