// Developer tool: how long the window takes from the start of the process
// to its first paint, against a minimal widget program built alike.
//   zelvo-first-paint [--minimal]
// Prints the wall-clock time of the first paint (ns since the epoch); the
// caller subtracts the time it started the program.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <chrono>
#include <iostream>
#include <memory>
#include <string_view>

#include "ui/encode_unit1.h"

namespace {

class FirstPaint : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      const auto now = std::chrono::system_clock::now().time_since_epoch();
      std::cout << std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() << '\n';
      QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  const bool minimal = argc > 1 && std::string_view(argv[1]) == "--minimal";
  QApplication application(argc, argv);
  FirstPaint watch;
  std::unique_ptr<QWidget> window;
  if (minimal) {
    window = std::make_unique<QWidget>();
    window->resize(474, 306);
    new QLabel(QStringLiteral("Zelvo's Encoder"), window.get());
  } else {
    window = std::make_unique<TForm1>();
  }
  window->installEventFilter(&watch);
  window->show();
  return QApplication::exec();
}
