// Running zelvo-encode from the tests: the shared password, its key, and
// a run in a folder with the password on descriptor 3.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "tests/run_program.h"
#include "tests/temp_dir.h"

namespace zelvo::testing {

// "şğİ1" as UTF-8, and as the Turkish Windows code page writes it, by hand.
inline const std::string kPassword =
    "\xc5\x9f\xc4\x9f\xc4\xb0"
    "1";
inline const std::string kKey =
    "\xfe\xf0\xdd"
    "1";

// Runs the program in `dir` without a controlling terminal, the password
// on descriptor 3; `before_exec` runs in the child last (redirections).
inline ProgramRun encode(const TempDir& dir, std::vector<std::string> args,
                         const std::string& password = kPassword + "\n",
                         const std::function<void()>& before_exec = {},
                         const std::string& in = "") {
  const std::string file = dir / ".password";
  write_file(file, password);
  args.insert(args.begin(), {ZELVO_ENCODE, "--password-fd=3"});
  return run_program(args, in, [&] {
    ::setsid();
    (void)!::chdir(dir.path().c_str());
    const int fd = ::open(file.c_str(), O_RDONLY);
    ::dup2(fd, 3);
    if (before_exec) before_exec();
  });
}

inline mode_t mode_of(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// Whether this machine has the Turkish locale the Turkish checks need.
inline bool has_turkish_locale() {
  const char* before = std::setlocale(LC_ALL, nullptr);
  const std::string saved = before ? before : "C";
  const bool there = std::setlocale(LC_ALL, "tr_TR.UTF-8") != nullptr;
  std::setlocale(LC_ALL, saved.c_str());
  return there;
}

}  // namespace zelvo::testing
