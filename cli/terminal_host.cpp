#include "cli/terminal_host.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "cli/i18n.h"
#include "cli/printable.h"
#include "cli/terminal_width.h"
#include "engine/encoding_pass.h"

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

void to_standard_error(const std::string& text) {
  (void)!::write(STDERR_FILENO, text.data(), text.size());
}

}  // namespace

TerminalHost::TerminalHost(Replace replace, bool progress, const std::atomic<bool>& interrupted)
    : replace_(replace), progress_(progress), interrupted_(interrupted) {}

void TerminalHost::start(const std::string& name, std::int64_t size) {
  name_ = printable(name);
  size_ = size;
  refusal_.clear();
  started_ = Clock::now();
  drawn_ = {};
}

void TerminalHost::set_progress_position(int value) {
  if (!progress_) return;
  const auto now = Clock::now();
  if (now - drawn_ < kRedraw) return;
  drawn_ = now;
  // The position is set once its block is written.
  draw(std::min<std::int64_t>(size_, (std::int64_t{value} + 1) * std::int64_t{kBlockSize}));
}

void TerminalHost::finish() {
  if (!progress_) return;
  draw(size_);
  to_standard_error("\n");
}

void TerminalHost::draw(std::int64_t done) {
  const double seconds = std::chrono::duration<double>(Clock::now() - started_).count();
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
  const int percent = size_ > 0 ? static_cast<int>(100 * done / size_) : 100;
  const std::string figures =
      format(_("  %3d%%  %7.1f MiB/s  %s left"), percent, rate / (1024 * 1024),
             rate > 0 ? clock_text(static_cast<double>(size_ - done) / rate).c_str() : "-:--");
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
  const std::optional<std::string> answer = terminal_->ask_line(
      format(_("zelvo-encode: replace %s? [y/N] "), file.c_str()), true, &interrupted_);
  // The locale's yes: "y", "yes"; "e", "evet" in Turkish.
  if (answer && ::rpmatch(answer->c_str()) == 1) return Answer::yes;
  refusal_ = format(_("%s exists; not replaced"), file.c_str());
  return Answer::no;
}

}  // namespace zelvo::cli
