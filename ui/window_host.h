// The main window as the encoding pass's host: its progress bar, a status
// text at a point of the client area, and the Yes/No/Cancel question.
// The pass runs on a worker thread; the window's thread keeps painting.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

#include "engine/pass_host.h"

class Prompts;
class QLabel;
class QProgressBar;
class QWidget;

// Everything the two threads share goes through the host's own mutex, so
// that what one writes the other reads only after it (and a thread
// sanitizer sees why); Qt's queues only wake the window's thread.
class WindowHost final : public QObject, public zelvo::PassHost {
  Q_OBJECT

 public:
  // What the pass sets reaches the window at most this often.
  static constexpr int kPaintIntervalMs = 33;

  WindowHost(QWidget& window, QProgressBar& bar, QLabel& status, Prompts& prompts);
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Runs the pass on a worker thread and waits for it here, painting (the
  // caller keeps the window's input away meanwhile). Gives the pass's
  // result, or throws its error on this thread.
  bool run(const std::function<bool(zelvo::PassHost&)>& pass);

  // Called by the pass, on the worker thread.
  int progress_minimum() override;
  void set_progress_minimum(int value) override;
  void set_progress_maximum(int value) override;
  void set_progress_position(int value) override;
  void draw_text(int x, int y, const std::string& text) override;
  zelvo::Answer ask(const std::string& title, const std::string& text,
                    const std::string& file) override;

 private:
  // What the window is to show; the worker sets it, the window's thread
  // shows it when it paints.
  struct Shown {
    int minimum = 0;
    int maximum = 0;
    int position = 0;
    QString text;
    QPoint at;
    bool text_visible = false;
  };
  // The question the worker waits on, asked on the window's thread.
  struct Question {
    std::string title;
    std::string text;
    std::optional<zelvo::Answer> answer;
  };
  void show_latest();
  Q_INVOKABLE void ask_pending_question();
  zelvo::Answer ask_here(const std::string& title, const std::string& text);

  QWidget& window_;
  QProgressBar& bar_;
  QLabel& status_;
  Prompts& prompts_;
  std::mutex mutex_;
  Shown latest_;
  std::optional<Question> question_;
  std::condition_variable answered_;
};
