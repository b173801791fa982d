/*
 * Carries out the model's requests on the widgets. draw copies a view into them and touches mostly
 * what has changed, the message functions go through prompts_, and run keeps an event loop going
 * while the relay works. All of it belongs on the window's thread; the relay reaches that thread
 * through waker_.
 */
#include "ui/qt_front.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>

#include "front/pass_relay.h"
#include "ui/encode_unit1.h"
#include "ui/pass_input_guard.h"
#include "ui/prompts.h"

namespace {

// A box given its whole text shows its head: the caret stands at the start.
void put_text(QLineEdit& box, const zelvo::PutText& text, std::uint64_t& last_put) {
  // The count, not the text, tells whether the model has put something new: redrawing the same put
  // leaves the user's later typing and caret alone. The remembered count starts at 0, so a put
  // numbered 0 is not drawn.
  if (text.put == last_put) return;
  last_put = text.put;
  box.setText(QString::fromStdString(text.text));
  box.setCursorPosition(0);
}

void set_count(QLabel& count, const std::string& text) {
  const QString shown = QString::fromStdString(text);
  if (count.text() == shown) return;
  count.setText(shown);
  // The label is resized to its new text, so a longer count is not cut off.
  count.adjustSize();
}

}  // namespace

void QtFront::draw(const zelvo::View& view) {
  TForm1& w = window_;
  put_text(*w.Edit1, view.source, source_put_);
  put_text(*w.Edit2, view.destination, destination_put_);
  w.Edit2->setEnabled(view.destination_enabled);
  const QString caption = QString::fromStdString(view.action_caption);
  if (w.BitBtn1->text() != caption) w.BitBtn1->setText(caption);
  put_text(*w.Edit9, view.old_characters, old_put_);
  put_text(*w.Edit10, view.new_characters, new_put_);
  set_count(*w.Label14, view.old_count);
  set_count(*w.Label15, view.new_count);

  // Each set only when it changed: a progress bar formats its text and
  // asks the style for metrics on every new value.
  QProgressBar& bar = *w.ProgressBar1;
  if (bar.minimum() != view.bar_minimum || bar.maximum() != view.bar_maximum) {
    bar.setRange(view.bar_minimum, view.bar_maximum);
  }
  if (bar.value() != view.bar_position) bar.setValue(view.bar_position);
  QLabel& status = *w.StatusText;
  if (view.status_shown) {
    const QString shown = QString::fromStdString(view.status_text);
    // Fitted to each text, so that none is cut and none leaves a tail.
    if (status.text() != shown) {
      status.setText(shown);
      status.adjustSize();
    }
    status.move(view.status_x, view.status_y);
  }
  status.setVisible(view.status_shown);
}

std::string QtFront::text(zelvo::Box box) {
  TForm1& w = window_;
  // The order must follow the values of zelvo::Box, which serve as the index. Edit1 is not among
  // them.
  QLineEdit* boxes[] = {w.Edit2, w.Edit3, w.Edit4, w.Edit5, w.Edit6,
                        w.Edit7, w.Edit8, w.Edit9, w.Edit10};
  return boxes[static_cast<int>(box)]->text().toStdString();
}

void QtFront::message(const std::string& title, const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), QString::fromStdString(text),
                  QMessageBox::Ok, &window_);
  prompts_->exec(box);
}

void QtFront::error_box(const std::string& title, const std::string& text) {
  QMessageBox box(QMessageBox::Critical, QString::fromStdString(title),
                  QString::fromStdString(text), QMessageBox::Ok, &window_);
  prompts_->exec(box);
}

zelvo::Answer QtFront::ask(const std::string& title, const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(title), QString::fromUtf8(text),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, &window_);
  // Enter answers Yes and Escape answers Cancel.
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (prompts_->exec(box)) {
    case QMessageBox::Yes:
      return zelvo::Answer::yes;
    case QMessageBox::No:
      return zelvo::Answer::no;
    default:
      return zelvo::Answer::cancel;  // closing the box counts as Cancel
  }
}

void QtFront::cancel_question() {
  // Closing the box ends its exec, so a waiting ask returns cancel.
  if (QWidget* question = QApplication::activeModalWidget()) question->close();
}

void QtFront::run(zelvo::PassRelay& relay) {
  // The window paints meanwhile but takes no input.
  const PassInputGuard guard(window_);
  QEventLoop waiting;
  QTimer painter;
  QObject::connect(&painter, &QTimer::timeout, &window_, [&relay] { relay.paint(); });
  painter.start(zelvo::PassRelay::kPaintIntervalMs);
  // Set before the relay starts, so that its first wake finds it.
  waker_.serving = [&relay, &waiting] {
    // A true result from serve ends the loop below, and with it run.
    if (relay.serve()) waiting.quit();
  };
  // The queued call runs on the window's thread, whichever thread asks for it. One made before the
  // loop starts waits in the queue and is not lost.
  relay.start([this] { QMetaObject::invokeMethod(&waker_, "serve", Qt::QueuedConnection); });
  waiting.exec();
  // serving refers to relay and to the local loop, so it must not outlive this call.
  waker_.serving = nullptr;
  painter.stop();
}

void QtFront::quit(int status) {
  // Makes the application's main loop return this status.
  QCoreApplication::exit(status);
}

void QtFront::raise() {
  // A hidden window must be shown before it can be raised and activated.
  window_.show();
  window_.raise();
  window_.activateWindow();
}
