/*
 * Writes a line for each call when it has a stream, and so records the order in which a pass
 * drives its host. The minimum is the one progress value kept, because it alone is read back. A
 * question gets the answer fixed at construction, whatever it asks.
 */
#include "bench/trace_host.h"

namespace zelvo {

const char* answer_name(Answer answer) {
  switch (answer) {
    case Answer::yes:
      return "yes";
    case Answer::no:
      return "no";
    case Answer::cancel:
      return "cancel";
  }
  // Reached only by a value outside the enumeration.
  return "?";
}

int TraceHost::progress_minimum() {
  if (out_) *out_ << "getmin\n";
  return minimum_;
}

// Stored even when the host is silent, since progress_minimum must return it.
void TraceHost::set_progress_minimum(int value) {
  minimum_ = value;
  if (out_) *out_ << "setmin " << value << '\n';
}

void TraceHost::set_progress_maximum(int value) {
  if (out_) *out_ << "setmax " << value << '\n';
}

void TraceHost::set_progress_position(int value) {
  if (out_) *out_ << "setpos " << value << '\n';
}

void TraceHost::draw_text(int x, int y, const std::string& text) {
  if (out_) *out_ << "draw " << x << ' ' << y << " |" << text << "|\n";
}

Answer TraceHost::ask(const std::string& title, const std::string& text, const std::string&) {
  if (out_) *out_ << "ask |" << title << "| |" << text << "| -> " << answer_name(answer_) << '\n';
  return answer_;
}

}  // namespace zelvo
