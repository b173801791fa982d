#include "ui/window_host.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>

#include "ui/prompts.h"

WindowHost::WindowHost(QWidget& window, QProgressBar& bar, QLabel& status, Prompts& prompts)
    : window_(window), bar_(bar), status_(status), prompts_(prompts) {
  // The bar would repaint itself at once on many of its new values; it
  // paints with the rest of the window instead, in keep_painting().
  bar_.setUpdatesEnabled(false);
  since_paint_.start();
}

WindowHost::~WindowHost() {
  bar_.setUpdatesEnabled(true);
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
  if (shown != status_.text()) {  // the estimate changes far less often than once a block
    status_.setText(shown);
    status_.adjustSize();
  }
  status_.move(x, y);
  status_.show();
}

zelvo::Answer WindowHost::ask(const std::string& title, const std::string& text,
                              const std::string&) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(title), QString::fromUtf8(text),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, &window_);
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::Cancel);
  bar_.setUpdatesEnabled(true);
  const int answer = prompts_.exec(box);
  bar_.setUpdatesEnabled(false);
  switch (answer) {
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
  bar_.setUpdatesEnabled(true);
  QCoreApplication::processEvents();
  bar_.setUpdatesEnabled(false);
  since_paint_.restart();
}
