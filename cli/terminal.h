// The controlling terminal (the console on Windows), where the questions
// are asked: standard input and output may be files or pipes.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "engine/system/file_system.h"

namespace zelvo::cli {

class Terminal {
 public:
  // Empty when the process has no controlling terminal.
  static std::optional<Terminal> open();
  Terminal(Terminal&& other) noexcept;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  Terminal& operator=(Terminal&&) = delete;
  ~Terminal();

  void write(const std::string& text);
  // Shows the prompt and reads one line, without its line end; echo off
  // for a secret. Nothing at the end of input. A set `interrupted` flag
  // ends a wait that a signal broke with PassInterrupted, the terminal
  // put back as it was.
  std::optional<std::string> ask_line(const std::string& prompt, bool echo,
                                      const std::atomic<bool>* interrupted);

 private:
  Terminal(FileHandle in, FileHandle out) : in_(in), out_(out) {}
  FileHandle in_;
  FileHandle out_;  // the same as in_ where one handle does both
};

}  // namespace zelvo::cli
