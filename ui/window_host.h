// The main window as the encoding pass's host: its progress bar, a status
// text at a point of the client area, and the Yes/No/Cancel question.
#pragma once

#include <QElapsedTimer>

#include "engine/pass_host.h"

class Prompts;
class QLabel;
class QProgressBar;
class QWidget;

class WindowHost final : public zelvo::PassHost {
 public:
  // The window repaints at most this often while the pass holds the thread.
  static constexpr int kPaintIntervalMs = 33;

  WindowHost(QWidget& window, QProgressBar& bar, QLabel& status, Prompts& prompts);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  int progress_minimum() override;
  void set_progress_minimum(int value) override;
  void set_progress_maximum(int value) override;
  void set_progress_position(int value) override;
  void draw_text(int x, int y, const std::string& text) override;
  zelvo::Answer ask(const std::string& title, const std::string& text,
                    const std::string& file) override;

 private:
  void keep_painting();

  QWidget& window_;
  QProgressBar& bar_;
  QLabel& status_;
  Prompts& prompts_;
  QElapsedTimer since_paint_;
};
