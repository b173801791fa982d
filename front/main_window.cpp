/*
 * Carries out the window's rules common to its events: run a handler, draw the view, report what
 * escapes, and host an encoding pass. encode() gives the pass to a PassRelay, lets the Front run
 * it, and collects the result; meanwhile show_progress() copies the relay's values into the view.
 * The view's busy flag tells stop_asked() whether to quit at once or leave that to the end of
 * encode().
 */
#include "front/main_window.h"

#include <exception>
#include <utility>

#include "engine/encoding_pass.h"
#include "engine/system/pass_interrupted.h"
#include "engine/system/stop_requests.h"
#include "front/error_box.h"

namespace zelvo {

MainWindow::MainWindow(Front& front, std::string program_path, FileSystem& files)
    : front_(front), program_path_(std::move(program_path)), files_(files) {}

void MainWindow::handled(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    draw();  // what the handler did before it failed stays
    error_escaped(error.what());
    return;
  }
  draw();
}

void MainWindow::draw() {
  front_.draw(view_);
}

// The count is shared by the boxes and rises on every call, so that putting the same text again
// still leaves a new number.
void MainWindow::put(PutText& box, std::string text) {
  box.text = std::move(text);
  box.put = ++puts_;
}

void MainWindow::error_escaped(const std::string& message) {
  front_.error_box(application_title(program_path_), error_box_text(message));
}

void MainWindow::quit_pressed() {
  front_.quit(0);
}

void MainWindow::raise_pressed() {
  front_.raise();
}

void MainWindow::stop_asked() {
  if (!view_.busy) {
    front_.quit(stopped_exit_status());
  } else {
    front_.cancel_question();  // counts as Cancel: nothing is replaced
  }
}

void MainWindow::show_progress(const PassRelay::Progress& progress) {
  view_.bar_minimum = progress.minimum;
  view_.bar_maximum = progress.maximum;
  view_.bar_position = progress.position;
  view_.status_shown = progress.text_shown;
  // Erased text keeps its words and place in the view; encode() hands them to the next relay as
  // its starting values.
  if (progress.text_shown) {
    view_.status_text = progress.text;
    view_.status_x = progress.x;
    view_.status_y = progress.y;
  }
  draw();
}

bool MainWindow::encode(const std::string& source, const std::string& destination,
                        const std::string& key) {
  // Must stand before the relay: the pass refers to it from the worker, and locals go in reverse
  // order, so the relay's destructor has joined the worker before this goes.
  PassEnvironment environment;
  environment.file_system = &files_;
  environment.interrupted = &stop_requested();
  PassRelay relay(
      {view_.bar_minimum, view_.bar_maximum, view_.bar_position, view_.status_text, view_.status_x,
       view_.status_y, view_.status_shown},
      [&](PassHost& host) { return sifrele(host, source, destination, key, environment); },
      [this](const PassRelay::Progress& progress) { show_progress(progress); },
      [this](const std::string& title, const std::string& text) {
        return front_.ask(title, text);
      });
  // Done or not, a program asked to end says nothing more.
  struct Ending {
    MainWindow& window;
    ~Ending() {
      window.view_.busy = false;
      window.draw();
      if (stop_requested().load()) window.front_.quit(stopped_exit_status());
    }
  } const ending{*this};
  view_.busy = true;
  draw();
  try {
    front_.run(relay);
    const bool completed = relay.finish();
    // A pass that completed although a stop was asked for counts as not completed here.
    return completed && !stop_requested().load();
  } catch (const PassInterrupted&) {
    return false;  // its temporary file is gone, the source untouched
  }
}

}  // namespace zelvo
