#include "ui/window_host.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>

#include "ui/prompts.h"

WindowHost::WindowHost(QWidget& window, QProgressBar& bar, QLabel& status, Prompts& prompts)
    : window_(window), bar_(bar), status_(status), prompts_(prompts) {
  since_paint_.start();
}

int WindowHost::progress_minimum() {
  return bar_.minimum();
}

void WindowHost::set_progress_minimum(int value) {
  bar_.setMinimum(value);
}

void WindowHost::set_progress_maximum(int value) {
  bar_.setMaximum(value);
}

void WindowHost::set_progress_position(int value) {
  bar_.setValue(value);
  keep_painting();
}

void WindowHost::draw_text(int x, int y, const std::string& text) {
  if (text.empty()) return;
  // Spaces drawn over the status text erase it.
  const QString shown = QString::fromUtf8(text);
  if (shown.trimmed().isEmpty()) {
    status_.hide();
    return;
  }
  status_.setText(shown);
  status_.adjustSize();
  status_.move(x, y);
  status_.show();
}

zelvo::Answer WindowHost::ask(const std::string& title, const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(title), QString::fromUtf8(text),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, &window_);
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (prompts_.exec(box)) {
    case QMessageBox::Yes:
      return zelvo::Answer::yes;
    case QMessageBox::No:
      return zelvo::Answer::no;
    default:
      return zelvo::Answer::cancel;  // closing the box counts as Cancel
  }
}

void WindowHost::keep_painting() {
  if (since_paint_.elapsed() < kPaintIntervalMs) return;
  QCoreApplication::processEvents();
  since_paint_.restart();
}
