/*
 * Runs a pass on a worker thread while the calling thread spins a nested event loop. The setters
 * leave their values in one snapshot under the mutex, and a timer copies it to the widgets, so a
 * fast pass does not repaint for each value. A question travels the other way: the worker stores
 * it, queues a call and sleeps until the window's thread has stored the answer.
 */
#include "ui/window_host.h"

#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <exception>
#include <thread>

#include "engine/secrets.h"
#include "ui/prompts.h"

WindowHost::WindowHost(QWidget& window, QProgressBar& bar, QLabel& status, Prompts& prompts)
    : window_(window), bar_(bar), status_(status), prompts_(prompts) {
  // Starts from what the widgets show now, so a paint before the pass sets anything changes
  // nothing.
  latest_ = {bar.minimum(), bar.maximum(), bar.value(),
             status.text(), status.pos(),  status.isVisible()};
}

bool WindowHost::run(const std::function<bool(zelvo::PassHost&)>& pass) {
  QEventLoop waiting;
  QTimer painter;
  QObject::connect(&painter, &QTimer::timeout, &window_, [this] { show_latest(); });
  painter.start(kPaintIntervalMs);

  bool result = false;
  std::exception_ptr error;
  std::thread worker([&] {
    try {
      result = pass(*this);
    } catch (...) {
      error = std::current_exception();  // carried to the window's thread
    }
    zelvo::wipe_stack();
    // The result is read after the join; this only wakes the window's thread.
    QMetaObject::invokeMethod(&waiting, "quit", Qt::QueuedConnection);
  });
  // The worker's quit is queued, so a pass that ends before this loop starts still ends it; a
  // direct quit would be lost.
  waiting.exec();
  worker.join();
  painter.stop();
  // Shows what the pass set after the timer's last tick.
  show_latest();
  if (error) std::rethrow_exception(error);
  return result;
}

int WindowHost::progress_minimum() {
  const std::lock_guard lock(mutex_);
  return latest_.minimum;
}

void WindowHost::set_progress_minimum(int value) {
  const std::lock_guard lock(mutex_);
  latest_.minimum = value;
}

void WindowHost::set_progress_maximum(int value) {
  const std::lock_guard lock(mutex_);
  latest_.maximum = value;
}

void WindowHost::set_progress_position(int value) {
  const std::lock_guard lock(mutex_);
  latest_.position = value;
}

void WindowHost::draw_text(int x, int y, const std::string& text) {
  // An empty text leaves the status as it is, while "   " hides it and keeps the old text and
  // place.
  if (text.empty()) return;
  const QString shown = QString::fromUtf8(text);
  const std::lock_guard lock(mutex_);
  // Spaces drawn over the status text erase it.
  latest_.text_visible = !shown.trimmed().isEmpty();
  if (latest_.text_visible) {
    latest_.text = shown;
    latest_.at = QPoint(x, y);
  }
}

void WindowHost::show_latest() {
  Shown shown;
  {
    const std::lock_guard lock(mutex_);
    shown = latest_;
  }
  // Each set only when it changed: a progress bar formats its text and
  // asks the style for metrics on every new value.
  if (bar_.minimum() != shown.minimum || bar_.maximum() != shown.maximum) {
    bar_.setRange(shown.minimum, shown.maximum);
  }
  if (bar_.value() != shown.position) bar_.setValue(shown.position);
  if (shown.text_visible) {
    if (status_.text() != shown.text) {
      status_.setText(shown.text);
      status_.adjustSize();
    }
    status_.move(shown.at);
  }
  status_.setVisible(shown.text_visible);
}

zelvo::Answer WindowHost::ask(const std::string& title, const std::string& text,
                              const std::string&) {
  // Waiting here on the window's own thread would block the one thread that can answer.
  if (QThread::currentThread() == window_.thread()) return ask_here(title, text);
  // The worker waits while the window's thread asks.
  std::unique_lock lock(mutex_);
  question_ = Question{title, text, std::nullopt};
  QMetaObject::invokeMethod(this, "ask_pending_question", Qt::QueuedConnection);
  // The wait gives the mutex up, so the window's thread can store the answer; holding it from the
  // question on means no wake-up is missed.
  answered_.wait(lock, [this] { return question_->answer.has_value(); });
  const zelvo::Answer answer = *question_->answer;
  question_.reset();
  return answer;
}

void WindowHost::ask_pending_question() {
  Question asked;
  {
    const std::lock_guard lock(mutex_);
    // Copied out so that the box runs without the mutex: its event loop may fire the painter,
    // whose show_latest() takes the same mutex.
    asked = *question_;
  }
  const zelvo::Answer answer = ask_here(asked.title, asked.text);
  {
    const std::lock_guard lock(mutex_);
    question_->answer = answer;
  }
  answered_.notify_one();
}

zelvo::Answer WindowHost::ask_here(const std::string& title, const std::string& text) {
  show_latest();  // the range the pass set before it asks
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
