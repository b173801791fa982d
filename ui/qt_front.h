// The window model's Front drawn with Qt: the view into the widgets of
// the one window, the file dialog, the message boxes, and the pass's
// relay pumped by an event loop of the window's thread.
#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>

#include "front/front.h"

class Prompts;
class TForm1;

// Wakes the window's thread for the relay through Qt's queue, by name: the
// call is made inside Qt, whose own locking the thread sanitizer cannot
// see, rather than in a functor built on the worker.
class RelayWaker final : public QObject {
  Q_OBJECT

 public:
  std::function<void()> serving;  // touched on the window's thread alone
  Q_INVOKABLE void serve() {
    if (serving) serving();
  }
};

class QtFront final : public zelvo::Front {
 public:
  QtFront(TForm1& window, Prompts*& prompts) : window_(window), prompts_(prompts) {}

  void draw(const zelvo::View& view) override;
  std::string text(zelvo::Box box) override;
  std::optional<std::string> choose_file(const zelvo::FileChoice& choice) override;
  void message(const std::string& title, const std::string& text) override;
  void error_box(const std::string& title, const std::string& text) override;
  zelvo::Answer ask(const std::string& title, const std::string& text) override;
  void cancel_question() override;
  void run(zelvo::PassRelay& relay) override;
  void quit(int status) override;
  void raise() override;

 private:
  TForm1& window_;
  Prompts*& prompts_;
  // The texts last put into each box, by the model's count.
  std::uint64_t source_put_ = 0;
  std::uint64_t destination_put_ = 0;
  std::uint64_t old_put_ = 0;
  std::uint64_t new_put_ = 0;
  // Wakes this thread for the relay; lives as long as the window, so that
  // a wake that comes after the pass's end finds it and does nothing.
  RelayWaker waker_;
};
