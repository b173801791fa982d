#include "cli/terminal_host.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "cli/i18n.h"
#include "cli/printable.h"
#include "cli/terminal_width.h"
#include "cli/text_output.h"
#include "engine/block_size.h"
#include "engine/system/streams.h"

namespace zelvo::cli {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRedraw = std::chrono::milliseconds(100);  // at most 10 lines a second

std::string clock_text(double seconds) {
  const long whole = static_cast<long>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

// A lost progress line is no failure of the pass, and no stop ends its
// write: it is cleared and ended after the stop too.
void to_standard_error(const std::string& text) {
  (void)write_text(standard_error(), text);
}

// A line drawn and not yet ended.
bool line_shown = false;

}  // namespace

void clear_progress_line() {
  if (!line_shown) return;
  to_standard_error("\r\x1b[K");
  line_shown = false;
}

TerminalHost::TerminalHost(Replace replace, bool progress, const std::atomic<bool>& interrupted)
    : replace_(replace), progress_(progress), interrupted_(interrupted) {}

void TerminalHost::start_run(std::uint64_t files, std::int64_t bytes) {
  run_ = true;
  run_files_ = files;
  run_bytes_ = bytes;
  run_started_ = Clock::now();
}

void TerminalHost::end_run() {
  if (!progress_ || !line_shown) return;
  to_standard_error("\n");
  line_shown = false;
}

void TerminalHost::start(const std::string& name, std::int64_t size) {
  if (run_) {
    if (files_started_ > 0) bytes_before_ += size_;
    ++files_started_;
  }
  name_ = printable(name);
  size_ = size;
  refusal_.clear();
  started_ = Clock::now();
  drawn_ = {};
}

void TerminalHost::set_progress_position(int value) {
  // Once a stop is asked the pass's next step is to remove its temporary
  // file: nothing goes to a console that may be going away before that.
  if (!progress_ || interrupted_.load()) return;
  const auto now = Clock::now();
  if (now - drawn_ < kRedraw) return;
  drawn_ = now;
  // The position is set once its block is written.
  draw(std::min<std::int64_t>(size_, (std::int64_t{value} + 1) * std::int64_t{kBlockSize}));
}

void TerminalHost::finish() {
  if (!progress_) return;
  draw(size_);
  if (!run_) {
    to_standard_error("\n");
    line_shown = false;
  }
}

void TerminalHost::draw(std::int64_t done) {
  // A run is drawn as a whole: its bytes so far, the files started of all.
  const std::int64_t total = run_ ? std::max(run_bytes_, bytes_before_ + size_) : size_;
  const std::int64_t so_far = run_ ? bytes_before_ + done : done;
  const auto since = run_ ? run_started_ : started_;
  const double seconds = std::chrono::duration<double>(Clock::now() - since).count();
  const double rate = seconds > 0 ? static_cast<double>(so_far) / seconds : 0;
  const int percent = total > 0 ? static_cast<int>(100 * so_far / total) : 100;
  std::string figures =
      format(_("  %3d%%  %7.1f MiB/s  %s left"), percent, rate / (1024 * 1024),
             rate > 0 ? clock_text(static_cast<double>(total - so_far) / rate).c_str() : "-:--");
  if (run_) {
    figures = format("  %llu/%llu", static_cast<unsigned long long>(files_started_),
                     static_cast<unsigned long long>(run_files_)) +
              figures;
  }
  // Cut to the terminal's width, the name first, so that the line never
  // wraps and leaves stale lines behind.
  const std::size_t width = terminal_width();
  std::string name = name_;
  const std::size_t room = width > figures.size() + 1 ? width - figures.size() - 1 : 0;
  if (name.size() > room) {
    std::size_t from = name.size() - std::min(name.size(), room > 3 ? room - 3 : 0);
    while (from < name.size() && (static_cast<unsigned char>(name[from]) & 0xC0) == 0x80) {
      ++from;  // not into the middle of a character
    }
    name = room > 3 ? "..." + name.substr(from) : "";
  }
  std::string line = name + figures;
  if (line.size() > width - 1) line.resize(width - 1);
  to_standard_error("\r\x1b[K" + line);
  line_shown = true;
}

Answer TerminalHost::ask(const std::string&, const std::string&, const std::string& path) {
  const std::string file = printable(path);
  if (replace_ == Replace::always) return Answer::yes;
  if (replace_ == Replace::never) {
    refusal_ = format(_("%s exists; skipped"), file.c_str());
    return Answer::no;
  }
  if (!terminal_tried_) {
    terminal_tried_ = true;
    if (auto opened = Terminal::open()) terminal_.emplace(std::move(*opened));
  }
  if (!terminal_) {
    refusal_ = format(_("%s exists and there is no terminal to ask; skipped (-f replaces it)"),
                      file.c_str());
    return Answer::no;
  }
  clear_progress_line();
  const std::optional<std::string> answer = terminal_->ask_line(
      format(_("zelvo-encode: replace %s? [y/N] "), file.c_str()), true, &interrupted_);
  // The locale's yes: "y", "yes"; "e", "evet" in Turkish.
  if (answer && means_yes(*answer)) return Answer::yes;
  refusal_ = format(_("%s exists; not replaced"), file.c_str());
  return Answer::no;
}

}  // namespace zelvo::cli
