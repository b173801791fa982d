// A window for the window model's tests: boxes that hold what the test
// types and what the model puts, answers queued for the dialog and the
// question, and a record of every box shown. It runs the pass's relay as
// a window would, on its own thread, woken by the worker.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "front/front.h"
#include "front/pass_relay.h"
#include "paths/path_text.h"

namespace zelvo::testing {

struct Shown {
  std::string title;
  std::string text;
  bool operator==(const Shown&) const = default;
};

inline void PrintTo(const Shown& shown, std::ostream* out) {
  *out << '"' << shown.title << "\": \"" << shown.text << '"';
}

// The program file as the system names it: its title is "zelvo-encoder".
inline std::string program_file() {
  std::string path = "/usr/bin/zelvo-encoder";
  for (char& c : path) {
    if (c == '/') c = kSeparator;
  }
  return path;
}

class FakeFront : public Front {
 public:
  void draw(const View& view) override {
    ++draws;
    // As a window's boxes take what the model puts.
    const auto take = [this](Box box, const PutText& text, std::uint64_t& last) {
      if (text.put == last) return;
      last = text.put;
      boxes[box] = text.text;
    };
    take(Box::destination, view.destination, destination_put_);
    take(Box::old_characters, view.old_characters, old_put_);
    take(Box::new_characters, view.new_characters, new_put_);
    drawn = view;
    if (view.busy) drawn_busy = true;
  }
  std::string text(Box box) override {
    ++reads[box];
    return boxes[box];
  }
  std::optional<std::string> choose_file(const FileChoice& choice) override {
    asked_files.push_back(choice);
    if (choices.empty()) return std::nullopt;
    std::optional<std::string> chosen = choices.front();
    choices.pop_front();
    return chosen;
  }
  void message(const std::string& title, const std::string& text) override {
    messages.push_back({title, text});
  }
  void error_box(const std::string& title, const std::string& text) override {
    errors.push_back({title, text});
  }
  Answer ask(const std::string& title, const std::string& text) override {
    questions.push_back({title, text});
    asked_on = std::this_thread::get_id();
    if (on_question) on_question();
    if (answers.empty()) return Answer::cancel;
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void cancel_question() override { ++questions_cancelled; }
  void run(PassRelay& relay) override {
    ++runs;
    relay.start([this] {
      const std::lock_guard lock(mutex_);
      ++wakes_;
      woken_.notify_one();
    });
    for (;;) {
      std::unique_lock lock(mutex_);
      // Paints between wakes, as a window's timer would.
      const bool woken =
          woken_.wait_for(lock, std::chrono::milliseconds(PassRelay::kPaintIntervalMs),
                          [this] { return wakes_ > 0; });
      if (woken) --wakes_;
      lock.unlock();
      relay.paint();
      ++paints;
      if (woken && relay.serve()) break;
    }
  }
  void quit(int status) override { quits.push_back(status); }
  void raise() override { ++raises; }

  // The window's state.
  std::map<Box, std::string> boxes;
  std::map<Box, int> reads;
  View drawn;
  int draws = 0;
  bool drawn_busy = false;
  // Queued answers and what was shown.
  std::deque<std::optional<std::string>> choices;
  std::vector<FileChoice> asked_files;
  std::deque<Answer> answers;
  std::function<void()> on_question;
  std::vector<Shown> messages;
  std::vector<Shown> errors;
  std::vector<Shown> questions;
  std::thread::id asked_on;
  int questions_cancelled = 0;
  int runs = 0;
  int paints = 0;
  std::vector<int> quits;
  int raises = 0;

 private:
  std::uint64_t destination_put_ = 0;
  std::uint64_t old_put_ = 0;
  std::uint64_t new_put_ = 0;
  std::mutex mutex_;
  std::condition_variable woken_;
  int wakes_ = 0;
};

}  // namespace zelvo::testing
