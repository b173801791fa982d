// Hosts the pass on a terminal: the replace question by the -f/-n rule or
// on the terminal, and a progress line on standard error.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "cli/options.h"
#include "cli/terminal.h"
#include "engine/pass_host.h"

namespace zelvo::cli {

class TerminalHost : public PassHost {
 public:
  // `progress` draws the line on standard error.
  TerminalHost(Replace replace, bool progress, const std::atomic<bool>& interrupted);

  // For a run of several files: one line for the whole run (files done of
  // all, bytes done of all, time left), drawn in place until end_run.
  void start_run(std::uint64_t files, std::int64_t bytes);
  void end_run();
  // Before each file: its name and size, for the progress line.
  void start(const std::string& name, std::int64_t size);
  // After each file that ran to its end.
  void finish();
  // Why the last refusal happened, for the report; empty when none did.
  const std::string& refusal() const { return refusal_; }

  int progress_minimum() override { return 0; }
  void set_progress_minimum(int) override {}
  void set_progress_maximum(int) override {}
  void set_progress_position(int value) override;
  void draw_text(int, int, const std::string&) override {}
  Answer ask(const std::string& title, const std::string& text, const std::string& file) override;

 private:
  void draw(std::int64_t done);

  Replace replace_;
  bool progress_;
  const std::atomic<bool>& interrupted_;
  std::optional<Terminal> terminal_;
  bool terminal_tried_ = false;
  std::string refusal_;
  std::string name_;
  std::int64_t size_ = 0;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point drawn_;
  // The whole run, when there is one.
  bool run_ = false;
  std::uint64_t run_files_ = 0;
  std::int64_t run_bytes_ = 0;
  std::uint64_t files_started_ = 0;
  std::int64_t bytes_before_ = 0;  // of the files started before this one
  std::chrono::steady_clock::time_point run_started_;
};

// A message is about to go to standard error: the progress line, if one is
// shown, is cleared first (it is drawn again with the next figures).
void clear_progress_line();

}  // namespace zelvo::cli
