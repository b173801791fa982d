// The fault tests' shared pieces: a pass over a recording file system,
// what it failed with, and a fault for the n-th call of a kind.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "bench/trace_host.h"
#include "engine/block_size.h"
#include "engine/encoding_pass.h"
#include "engine/io_error.h"
#include "tests/recording_file_system.h"

namespace zelvo::testing {

inline constexpr std::size_t B = kBlockSize;

// Whether another program may rename, remove or write a file while the
// pass holds it: not on Windows, whose share modes keep every other
// program out, so that what those cases guard against cannot happen there.
inline bool others_may_change_held_files() {
  return real_file_system().renames_or_removes_open_files();
}
#define SKIP_WHERE_HELD_FILES_ARE_KEPT_FROM_OTHERS()                                    \
  if (!::zelvo::testing::others_may_change_held_files())                                \
  GTEST_SKIP() << "no other program may rename, remove or write a file the pass holds " \
                  "here"

inline bool has_call(const RecordingFileSystem& files, const std::string& call) {
  return std::find(files.calls.begin(), files.calls.end(), call) != files.calls.end();
}

// A tracing host that runs a hook at the pass's first status text, when
// the first block is written and the rest is still to come.
class HookedHost : public TraceHost {
 public:
  HookedHost(std::ostream* out, Answer answer, std::function<void()> hook)
      : TraceHost(out, answer), hook_(std::move(hook)) {}
  void draw_text(int x, int y, const std::string& text) override {
    if (hook_) std::exchange(hook_, nullptr)();
    TraceHost::draw_text(x, y, text);
  }

 private:
  std::function<void()> hook_;
};

// The two block loops, each chosen whatever the machine: the plain one that
// a single core runs, and the two workers (PassEnvironment::cores).
inline constexpr int kPlainLoop = 1;
inline constexpr int kTwoWorkers = 2;
inline constexpr int kBothLoops[] = {kPlainLoop, kTwoWorkers};
inline const char* loop_name(int cores) {
  return cores == kPlainLoop ? "the plain loop" : "two workers";
}

// `cores` as PassEnvironment takes it: 0 for the loop the machine gets.
inline bool run_pass(RecordingFileSystem& files, const std::string& source,
                     const std::string& destination, const std::string& key = "key",
                     Answer answer = Answer::yes, int cores = 0) {
  TraceHost host(nullptr, answer);
  PassEnvironment environment;
  environment.file_system = &files;
  environment.cores = cores;
  return sifrele(host, source, destination, key, environment);
}

struct Failure {
  int code = 0;
  std::string message;
  IoStep step = IoStep::unknown;
  std::string path;
};

inline Failure failure_of(RecordingFileSystem& files, const std::string& source,
                          const std::string& destination, Answer answer = Answer::yes,
                          int cores = 0) {
  try {
    run_pass(files, source, destination, "key", answer, cores);
  } catch (const IoError& error) {
    return {error.code(), error.what(), error.step(), error.path()};
  }
  return {};
}

inline int error_code_of(RecordingFileSystem& files, const std::string& source,
                         const std::string& destination, int cores = 0) {
  return failure_of(files, source, destination, Answer::yes, cores).code;
}

// Fails the n-th call (counted from 1) that starts with the prefix.
inline auto fail_nth(std::string prefix, int n, long result) {
  return [prefix, n, result, seen = 0](const std::string& call) mutable -> std::optional<long> {
    if (call.rfind(prefix, 0) == 0 && ++seen == n) return result;
    return std::nullopt;
  };
}

}  // namespace zelvo::testing
