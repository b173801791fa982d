#include "cli/terminal_host.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "cli/printable.h"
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
  char line[512];
  std::snprintf(line, sizeof line, "\r\x1b[K%s  %3d%%  %7.1f MiB/s  %s left", name_.c_str(),
                percent, rate / (1024 * 1024),
                rate > 0 ? clock_text(static_cast<double>(size_ - done) / rate).c_str() : "-:--");
  to_standard_error(line);
}

Answer TerminalHost::ask(const std::string&, const std::string&, const std::string& path) {
  const std::string file = printable(path);
  if (replace_ == Replace::always) return Answer::yes;
  if (replace_ == Replace::never) {
    refusal_ = file + " exists; skipped";
    return Answer::no;
  }
  if (!terminal_tried_) {
    terminal_tried_ = true;
    if (auto opened = Terminal::open()) terminal_.emplace(std::move(*opened));
  }
  if (!terminal_) {
    refusal_ = file + " exists and there is no terminal to ask; skipped (-f replaces it)";
    return Answer::no;
  }
  const std::optional<std::string> answer =
      terminal_->ask_line("zelvo-encode: replace " + file + "? [y/N] ", true, &interrupted_);
  std::string word = answer.value_or("");
  std::transform(word.begin(), word.end(), word.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (word == "y" || word == "yes") return Answer::yes;
  refusal_ = file + " exists; not replaced";
  return Answer::no;
}

}  // namespace zelvo::cli
