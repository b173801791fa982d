/*
 * Passes progress, one question at a time, and the final result between the worker that runs the
 * pass and the window's thread. The setters and draw_text() store values that paint() later shows;
 * ask() leaves a question, wakes the window and sleeps until serve() brings the answer. The calls
 * go in order: start(), then serve() until it gives true, then finish().
 */
#include "front/pass_relay.h"

#include <string_view>
#include <utility>

#include "engine/secrets.h"

namespace zelvo {

PassRelay::PassRelay(const Progress& shown, Pass pass, Show show, Ask ask)
    : pass_(std::move(pass)), show_(std::move(show)), ask_(std::move(ask)), latest_(shown) {}

PassRelay::~PassRelay() {
  if (worker_.joinable()) worker_.join();
}

void PassRelay::start(std::function<void()> wake) {
  // Set before the thread starts, so the worker can read it without the mutex.
  wake_ = std::move(wake);
  worker_ = std::thread([this] {
    bool result = false;
    std::exception_ptr error;
    try {
      result = pass_(*this);
    } catch (...) {
      error = std::current_exception();  // carried to the window's thread
    }
    {
      // The result and the error are stored together with ended_, and before the wake, so that the
      // serve() it leads to finds the pass ended.
      const std::lock_guard lock(mutex_);
      result_ = result;
      error_ = std::move(error);
      ended_ = true;
    }
    // The key passed through this thread's stack and registers.
    wipe_stack();
    wake_();
  });
}

void PassRelay::paint() {
  Progress shown;
  {
    // Copied under the lock and shown after it, so that slow drawing does not hold up the pass.
    const std::lock_guard lock(mutex_);
    shown = latest_;
  }
  show_(shown);
}

bool PassRelay::serve() {
  std::optional<Question> asked;
  {
    const std::lock_guard lock(mutex_);
    // An answered question may still stand here until the worker picks it up; it is not asked a
    // second time.
    if (question_ && !question_->answer) asked = question_;
  }
  if (asked) {
    const Answer answer = ask_here(asked->title, asked->text);
    {
      const std::lock_guard lock(mutex_);
      question_->answer = answer;
    }
    answered_.notify_one();
  }
  const std::lock_guard lock(mutex_);
  return ended_;
}

bool PassRelay::finish() {
  // start() must have come first, and a second finish() would throw here, as a thread can be
  // joined only once. After the join nothing sets values any more, so the paint shows the final
  // ones.
  worker_.join();
  paint();
  std::exception_ptr error;
  bool result = false;
  {
    const std::lock_guard lock(mutex_);
    error = error_;
    result = result_;
  }
  if (error) std::rethrow_exception(error);
  return result;
}

int PassRelay::progress_minimum() {
  const std::lock_guard lock(mutex_);
  return latest_.minimum;
}

// Setters wake nobody: values set between two paints overwrite each other, and only the last is
// shown.
void PassRelay::set_progress_minimum(int value) {
  const std::lock_guard lock(mutex_);
  latest_.minimum = value;
}

void PassRelay::set_progress_maximum(int value) {
  const std::lock_guard lock(mutex_);
  latest_.maximum = value;
}

void PassRelay::set_progress_position(int value) {
  const std::lock_guard lock(mutex_);
  latest_.position = value;
}

void PassRelay::draw_text(int x, int y, const std::string& text) {
  // Empty text changes nothing, whereas blanks clear text_shown.
  if (text.empty()) return;
  // Spaces drawn over the status text erase it.
  const bool shown = text.find_first_not_of(" \t\n\v\f\r") != std::string::npos;
  const std::lock_guard lock(mutex_);
  latest_.text_shown = shown;
  if (shown) {
    latest_.text = text;
    latest_.x = x;
    latest_.y = y;
  }
}

Answer PassRelay::ask(const std::string& title, const std::string& text, const std::string&) {
  // Waiting here on the window's own thread would never end, as that thread is the one to answer.
  if (std::this_thread::get_id() == window_thread_) return ask_here(title, text);
  // The worker waits while the window's thread asks.
  std::unique_lock lock(mutex_);
  question_ = Question{title, text, std::nullopt};
  lock.unlock();
  wake_();
  lock.lock();
  // The answer may come before this wait begins, and a wait may wake for no reason; the condition
  // covers both.
  answered_.wait(lock, [this] { return question_->answer.has_value(); });
  const Answer answer = *question_->answer;
  question_.reset();
  return answer;
}

// Call it without the mutex held, since paint() locks it.
Answer PassRelay::ask_here(const std::string& title, const std::string& text) {
  paint();  // the range the pass set before it asks
  return ask_(title, text);
}

}  // namespace zelvo
