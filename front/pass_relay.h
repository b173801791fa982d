// The encoding pass hosted by a window: the pass runs on a worker thread
// while the window's thread keeps painting; what the pass sets waits here
// under one mutex until the window shows it, the Yes/No/Cancel question is
// handed across to the window's thread, and the pass's result or error
// comes back to it. A window gives it only a way to wake its thread.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/pass_host.h"

namespace zelvo {

class PassRelay final : public PassHost {
 public:
  // What the window is to show of the pass.
  struct Progress {
    int minimum = 0;
    int maximum = 0;
    int position = 0;
    std::string text;  // UTF-8
    int x = 0;
    int y = 0;
    bool text_shown = false;
    bool operator==(const Progress&) const = default;
  };
  using Pass = std::function<bool(PassHost&)>;
  // Both called on the window's thread.
  using Show = std::function<void(const Progress&)>;
  using Ask = std::function<Answer(const std::string& title, const std::string& text)>;

  // What the pass sets reaches the window at most this often.
  static constexpr int kPaintIntervalMs = 33;

  // Made on the window's thread, with what the window shows now.
  PassRelay(const Progress& shown, Pass pass, Show show, Ask ask);
  PassRelay(const PassRelay&) = delete;
  PassRelay& operator=(const PassRelay&) = delete;
  ~PassRelay() override;

  // On the window's thread. `wake`, called on the worker, asks the window's
  // thread to call serve() soon; it may come once more after the pass has
  // ended, and must then do no harm.
  void start(std::function<void()> wake);
  // Shows the latest of what the pass set.
  void paint();
  // Asks the question the worker waits on, if any; true once the pass has
  // ended.
  bool serve();
  // After serve() said so: waits for the worker, shows the last of what the
  // pass set, and gives its result or throws its error here.
  bool finish();

  // Called by the pass, on the worker (or on the window's thread).
  int progress_minimum() override;
  void set_progress_minimum(int value) override;
  void set_progress_maximum(int value) override;
  void set_progress_position(int value) override;
  void draw_text(int x, int y, const std::string& text) override;
  Answer ask(const std::string& title, const std::string& text, const std::string& file) override;

 private:
  // The question the worker waits on, asked on the window's thread.
  struct Question {
    std::string title;
    std::string text;
    std::optional<Answer> answer;
  };
  Answer ask_here(const std::string& title, const std::string& text);

  const std::thread::id window_thread_ = std::this_thread::get_id();
  Pass pass_;
  Show show_;
  Ask ask_;
  std::function<void()> wake_;
  std::thread worker_;

  // Everything the two threads share goes through this mutex, so that what
  // one writes the other reads only after it (and a thread sanitizer sees
  // why); the window's wake only wakes.
  std::mutex mutex_;
  Progress latest_;
  std::optional<Question> question_;
  std::condition_variable answered_;
  bool ended_ = false;
  bool result_ = false;
  std::exception_ptr error_;
};

}  // namespace zelvo
