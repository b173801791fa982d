// A console stand-in for the window: it keeps the progress range, answers
// the question with a fixed answer, and can print one line per call.
#pragma once

#include <ostream>
#include <string>

#include "engine/pass_host.h"

namespace zelvo {

class TraceHost : public PassHost {
 public:
  // out may be null for a silent host.
  TraceHost(std::ostream* out, Answer answer) : out_(out), answer_(answer) {}

  int progress_minimum() override;
  void set_progress_minimum(int value) override;
  void set_progress_maximum(int value) override;
  void set_progress_position(int value) override;
  void draw_text(int x, int y, const std::string& text) override;
  Answer ask(const std::string& title, const std::string& text, const std::string& file) override;

 private:
  std::ostream* out_;
  Answer answer_;
  int minimum_ = 0;
};

const char* answer_name(Answer answer);

}  // namespace zelvo
