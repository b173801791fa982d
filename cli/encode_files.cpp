#include "cli/encode_files.h"

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <iostream>
#include <string>

#include "cli/options.h"
#include "cli/password.h"
#include "cli/printable.h"
#include "cli/terminal_host.h"
#include "engine/encoding_pass.h"
#include "engine/file_size_signal.h"
#include "engine/io_error.h"
#include "engine/secrets.h"
#include "engine/stop_signals.h"
#include "engine/stream_pass.h"

namespace zelvo::cli {
namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsageError = 2;

// 128 + the signal that stopped the run, as a shell reports a program that
// the signal ended.
int stopped_status() {
  return 128 + (stop_signal() != 0 ? stop_signal() : SIGINT);
}

void report(const std::string& file, const std::string& message) {
  std::cerr << "zelvo-encode: " << printable(file) << ": " << message << '\n';
}

// Help or version lost on a full disk or a closed pipe is a failure, not
// a success.
int written_out(int status) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::cerr << "zelvo-encode: standard output: " << std::strerror(errno) << '\n';
    return kFailed;
  }
  return status;
}

std::string output_of(const Options& options, const std::string& file) {
  if (options.in_place) return file;
  return options.output.value_or(file + ".zvx");
}

std::int64_t size_of(const std::string& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 ? st.st_size : 0;
}

}  // namespace

int encode_files(int argc, char** argv) {
  ignore_file_size_signal();
  keep_memory_private();
  // The pass's block buffer then comes from the heap and is reused from
  // file to file, instead of being mapped and unmapped for each.
  ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 4 << 20);
  const std::atomic<bool>& interrupted =
      stop_on_signals({SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE});

  Options options;
  try {
    options = parse_options(argc, argv);
  } catch (const UsageError& error) {
    std::cerr << "zelvo-encode: " << printable(error.what()) << "\nTry 'zelvo-encode --help'.\n";
    return kUsageError;
  }
  if (options.help) {
    std::cout << kUsageText;
    return written_out(kDone);
  }
  if (options.version) {
    std::cout << "zelvo-encode " ZELVO_VERSION "\n";
    return written_out(kDone);
  }

  std::string key;
  try {
    key = read_password(options, interrupted);
  } catch (const PasswordError& error) {
    std::cerr << "zelvo-encode: " << printable(error.what()) << '\n';
    return kFailed;
  } catch (const PassInterrupted&) {
    std::cerr << "\nzelvo-encode: interrupted\n";
    return stopped_status();
  }

  const bool progress = !options.quiet && ::isatty(STDERR_FILENO);
  TerminalHost host(options.replace, progress, interrupted);
  PassEnvironment environment;
  environment.interrupted = &interrupted;

  int status = kDone;
  for (const std::string& file : options.files) {
    // A file whose last block is written is done, whenever the signal came;
    // the run stops before the next.
    if (interrupted.load()) {
      status = stopped_status();
      break;
    }
    try {
      if (file == "-") {
        encode_stream(STDIN_FILENO, STDOUT_FILENO, key, &interrupted);
        continue;
      }
      host.start(file, progress ? size_of(file) : 0);
      if (sifrele(host, file, output_of(options, file), key, environment)) {
        host.finish();
      } else {
        report(file, host.refusal());
        status = kFailed;
      }
    } catch (const IoError& error) {
      report(file, error.what());
      status = kFailed;
    } catch (const PassInterrupted&) {
      if (progress) std::cerr << '\n';
      report(file, "interrupted");
      status = stopped_status();
      break;
    }
  }
  // A reader that went away ends the run like the other signals.
  if (stop_signal() == SIGPIPE) status = stopped_status();
  wipe(key);
  return status;
}

}  // namespace zelvo::cli
