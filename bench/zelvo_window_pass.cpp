// Developer tool: runs the encoding pass through a real main window, to
// measure what hosting costs.
//   zelvo-window-pass SRC DST --key TEXT
// The offscreen platform is used unless QT_QPA_PLATFORM says otherwise; a
// replace question is answered with Cancel.
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "engine/io_error.h"
#include "engine/system/file_size_signal.h"
#include "engine/system/posix/stop_signals.h"
#include "ui/encode_unit1.h"
#include "ui/prompts.h"

namespace {

class CancelEverything final : public Prompts {
 public:
  int exec(QDialog&) override { return QMessageBox::Cancel; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 || std::string_view(argv[3]) != "--key" || argv[4][0] == '\0') {
    std::cerr << "usage: zelvo-window-pass SRC DST --key TEXT\n";
    return 2;
  }
  zelvo::ignore_file_size_signal();
  // As the window itself: a signal stops the pass after its block, and its
  // temporary file goes.
  zelvo::stop_on_signals({SIGINT, SIGTERM, SIGHUP, SIGQUIT});
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  TForm1 window;
  CancelEverything prompts;
  window.setPrompts(&prompts);
  window.show();
  QApplication::processEvents();
  try {
    const bool completed = window.sifrele(argv[1], argv[2], argv[4]);
    if (zelvo::stop_signal() != 0) return 128 + zelvo::stop_signal();
    std::cout << "result " << (completed ? "true" : "false") << '\n';
    return 0;
  } catch (const zelvo::IoError& error) {
    std::cout << "error " << error.code() << ' ' << error.what() << '\n';
    return 1;
  }
}
