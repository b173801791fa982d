#include "cli/encode_files.h"

#include <algorithm>
#include <optional>
#include <string>

#include "cli/decoded_kind.h"
#include "cli/folder_walk.h"
#include "cli/i18n.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/password.h"
#include "cli/printable.h"
#include "cli/process_start.h"
#include "cli/system_arguments.h"
#include "cli/terminal_host.h"
#include "cli/terminal_width.h"
#include "cli/text_output.h"
#include "engine/encoding_pass.h"
#include "engine/io_error.h"
#include "engine/pass_file.h"
#include "engine/secrets.h"
#include "engine/stream_pass.h"
#include "engine/system/names.h"
#include "engine/system/pass_interrupted.h"
#include "engine/system/stop_requests.h"
#include "engine/system/streams.h"
#include "paths/path_text.h"

namespace zelvo::cli {
namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsageError = 2;
// -t found a file it cannot judge (and nothing failed).
constexpr int kCannotTell = 3;

void say(const std::string& message) {
  clear_progress_line();
  (void)write_text(standard_error(), "zelvo-encode: " + message + "\n");
}

void report(const std::string& file, const std::string& message) {
  say(printable(file) + ": " + message);
}

// Help or version lost on a full disk or a closed pipe is a failure, not
// a success.
int written_out(const std::string& text) {
  if (const int error = write_text(standard_output(), text); error < 0) {
    say(format(_("standard output: %s"), reason(-error).c_str()));
    return kFailed;
  }
  return kDone;
}

std::string version_text() {
  return format(_("zelvo-encode (Zelvo's Encoder) %s\n"
                  "Copyright (C) 2026 Zelvo.\n"
                  "License: proprietary; all rights reserved.\n"
                  "There is NO WARRANTY, to the extent permitted by law.\n"),
                ZELVO_VERSION);
}

bool ends_with_suffix(const std::string& file, const std::string& suffix) {
  const std::string name = Dosya_Adi(file);
  return name.size() > suffix.size() && name.ends_with(suffix);
}

// One run over the files: the options, the key, the host, and the status
// each file's outcome adds to.
class Run {
 public:
  // `kinds` is given for -t, and for -d -v.
  Run(const Options& options, const std::string& key, const std::atomic<bool>& interrupted,
      const DecodedKind* kinds)
      : options_(options),
        key_(key),
        interrupted_(interrupted),
        kinds_(kinds),
        progress_(!options.quiet && !options.to_stdout && !options.test && progress_line_wanted()),
        host_(options.replace, progress_, interrupted) {
    environment_.interrupted = &interrupted;
    environment_.never_replace = options.replace == Replace::never;
    environment_.ask_about_leftover = false;
  }

  int status() const { return status_; }

  // With several files, or folders to walk, the progress line follows the
  // whole run: what it will take is counted first, by the same rules.
  void plan(const std::vector<std::string>& files) {
    if (!progress_ || (files.size() < 2 && !options_.recursive)) return;
    std::uint64_t count = 0;
    std::int64_t bytes = 0;
    const auto add = [&](const std::string& file, const FileStatus& status) {
      std::string why;
      if (!output_of(file, why)) return;
      if (options_.in_place && !options_.forced && status.links > 1) return;  // left as it is
      ++count;
      bytes += status.size;
    };
    for (const std::string& file : files) {
      if (file == "-") continue;
      const std::optional<FileStatus> named = real_file_system().status(file, true);
      if (!named) continue;
      if (named->kind == FileKind::directory && options_.recursive) {
        walk_folder(file, {.file = [&](FileSystem&, const std::string& path,
                                       const FileStatus& status) { add(path, status); },
                           .failed = [](const std::string&, int) {},
                           .stopped = [&] { return interrupted_.load(); }});
      } else if (named->kind == FileKind::regular) {
        add(file, *named);
      }
    }
    host_.start_run(count, bytes);
  }
  void end() { host_.end_run(); }
  // A signal stopped a folder's walk before its end.
  bool cut_short() const { return cut_short_; }

  // False once the run must stop (a signal).
  bool take(const std::string& file) {
    try {
      if (file == "-" && options_.test) {
        told([&] {
          tell_verdict(file, kinds_->test(standard_input(), key_, _("standard input"), nullptr,
                                          std::nullopt, &interrupted_));
        });
      } else if (file == "-") {
        told([&] {
          encode_stream(standard_input(), standard_output(), key_, &interrupted_,
                        _("standard input"), _("standard output"));
        });
      } else if (options_.to_stdout) {
        told([&] { to_standard_output(file); });
      } else {
        take_path(file);
      }
    } catch (const PassInterrupted&) {
      if (progress_) (void)write_text(standard_error(), "\n");
      report(file, _("interrupted"));
      status_ = stopped_exit_status();
      return false;
    }
    return true;
  }

 private:
  void skip(const std::string& file, const std::string& why) {
    report(file, why);
    status_ = kFailed;
  }

  // A failure is told and the run goes on with the next file.
  template <typename Work>
  void told(Work work) {
    try {
      work();
    } catch (const IoError& error) {
      say(describe(error));
      status_ = kFailed;
    }
  }

  void take_path(const std::string& file) {
    FileSystem& fs = real_file_system();
    const std::optional<FileStatus> named = fs.status(file, true);
    if (named && named->kind == FileKind::directory) {
      if (!options_.recursive) return skip(file, _("is a directory -- skipped"));
      return walk(file);
    }
    told([&] { take_file(fs, file, false, named ? &*named : nullptr); });
  }

  // Links are not followed; only regular files that the naming rules
  // select are taken, each through its held folder.
  void walk(const std::string& folder) {
    const bool whole = walk_folder(
        folder, {.file =
                     [&](FileSystem& fs, const std::string& path, const FileStatus& status) {
                       told([&] { take_file(fs, path, true, &status); });
                     },
                 .failed = [&](const std::string& path, int error) { skip(path, reason(error)); },
                 .stopped = [&] { return interrupted_.load(); }});
    if (!whole) cut_short_ = true;
  }

  // The output's name by the rules of the options; empty (and why in
  // `why`, unless walked files are only being picked) when there is none.
  std::optional<std::string> output_of(const std::string& file, std::string& why) const {
    if (options_.in_place) return file;
    if (options_.output) return *options_.output;
    const std::string& suffix = options_.suffix;
    if (options_.decode) {
      if (ends_with_suffix(file, suffix)) return file.substr(0, file.size() - suffix.size());
      why = format(_("has no %s suffix -- skipped"), printable(suffix).c_str());
      return std::nullopt;
    }
    if (ends_with_suffix(file, suffix) && !options_.forced) {
      why = format(_("already has the %s suffix -- skipped (use -d to decode)"),
                   printable(suffix).c_str());
      return std::nullopt;
    }
    return file + suffix;
  }

  // `st` is the file's status when the caller has it already; a file
  // whose status cannot be had is left to the pass to say why.
  void take_file(FileSystem& fs, const std::string& file, bool walked, const FileStatus* status) {
    if (options_.test) return test_file(fs, file, walked, status);
    std::string why;
    const std::optional<std::string> output = output_of(file, why);
    if (!output) {
      if (!walked) skip(file, why);
      return;
    }
    if (options_.in_place && !options_.forced && status && status->links > 1) {
      // Its other names would keep the plain text.
      const auto others = static_cast<unsigned long>(status->links - 1);
      return skip(file, format(n_("has %lu other link -- unchanged",
                                  "has %lu other links -- unchanged", others),
                               others));
    }
    host_.start(file, status ? status->size : 0);
    PassEnvironment environment = environment_;
    environment.file_system = &fs;
    environment.source_looked_up = status;
    // A file that a killed run left under the temporary name is kept, and
    // told of once, unless -q.
    std::string leftover;
    environment.leftover_kept = &leftover;
    bool done = false;
    try {
      done = sifrele(host_, file, *output, key_, environment);
    } catch (const IoError&) {
      tell_leftover(file, leftover);
      throw;
    }
    tell_leftover(file, leftover);
    if (done) {
      host_.finish();
      if (options_.verbose) tell_done(fs, file, *output, status ? status->size : 0);
    } else {
      skip(file, host_.refusal());
    }
  }

  void tell_leftover(const std::string& file, const std::string& leftover) {
    if (leftover.empty() || options_.quiet) return;
    report(file, format(_("%s remains from an earlier run -- left as it is"),
                        printable(leftover).c_str()));
  }

  // -v: each file done, with its size, as gzip -v tells it; decoded, also
  // the kind of what it gave.
  void tell_done(FileSystem& fs, const std::string& file, const std::string& output,
                 std::int64_t size) {
    const auto bytes = static_cast<unsigned long long>(size);
    std::string said =
        options_.in_place
            ? format(n_("%llu byte -- replaced in place", "%llu bytes -- replaced in place", bytes),
                     bytes)
            : format(n_("%llu byte -- created %s", "%llu bytes -- created %s", bytes), bytes,
                     printable(output).c_str());
    if (options_.decode && kinds_) {
      FileStatus opened;
      const File decoded = open_source(fs, output, opened);
      said += " (" + kinds_->of(decoded.handle(), output) + ")";
    }
    report(file, said);
  }

  // -t: whether the file decodes with the password. A walk takes the files
  // with the suffix, as -d does; a named file is taken as it is.
  void test_file(FileSystem& fs, const std::string& file, bool walked, const FileStatus* status) {
    if (walked && !ends_with_suffix(file, options_.suffix)) return;
    FileStatus opened;
    const File input = open_source(fs, file, opened, status);
    hold_lock(fs, input, LockMode::shared);  // not while another pass writes it
    // A file that says it is empty (as those of /proc do) is read as a
    // stream, to its real end.
    const bool sized = opened.size > 0;
    tell_verdict(file,
                 kinds_->test(input.handle(), key_, file, sized ? &fs : nullptr,
                              sized ? std::optional(opened.size) : std::nullopt, &interrupted_));
  }

  // Right: the kind on standard output. Wrong, or cannot tell: said on
  // standard error, with the exit status each has.
  void tell_verdict(const std::string& file, const password_check::Verdict& verdict) {
    switch (verdict.answer) {
      case password_check::Answer::right:
        (void)write_text(standard_output(), printable(file) + ": " + verdict.kind + "\n");
        return;
      case password_check::Answer::wrong:
        if (verdict.key_position) {
          const auto position = static_cast<unsigned long>(*verdict.key_position + 1);
          report(file, format(_("the password is wrong: bytes at key position %lu do not decode"),
                              position));
        } else {
          report(file, _("the password is wrong: the data does not decode"));
        }
        status_ = kFailed;
        return;
      case password_check::Answer::cannot_tell:
        report(file, _("cannot tell whether the password is right: the data looks random at "
                       "every key position and is of no known kind"));
        if (status_ == kDone) status_ = kCannotTell;
        return;
    }
  }

  // -c: the file's output on standard output, the file as it is.
  void to_standard_output(const std::string& file) {
    FileSystem& fs = real_file_system();
    const std::optional<FileStatus> named = fs.status(file, true);
    if (named && named->kind == FileKind::directory) {
      return skip(file, _("is a directory -- skipped"));
    }
    FileStatus opened;
    const File input = open_source(fs, file, opened, named ? &*named : nullptr);
    hold_lock(fs, input, LockMode::shared);  // not while another pass writes it
    encode_stream(input.handle(), standard_output(), key_, &interrupted_, file,
                  _("standard output"));
  }

  const Options& options_;
  const std::string& key_;
  const std::atomic<bool>& interrupted_;
  const DecodedKind* kinds_;
  bool progress_;
  TerminalHost host_;
  PassEnvironment environment_;
  int status_ = kDone;
  bool cut_short_ = false;
};

}  // namespace

int encode_files(int argc, char** argv) {
  start_process();
  start_translations();
  const std::atomic<bool>& interrupted = stop_on_interrupts();

  Options options;
  try {
    options = parse_options(argc, argv, is_terminal(standard_input()));
  } catch (const UsageError& error) {
    say(printable(error.what()));
    (void)write_text(standard_error(), std::string(_("Try 'zelvo-encode --help'.")) + "\n");
    return kUsageError;
  }
  if (options.help) return written_out(usage_text());
  if (options.version) return written_out(version_text());
  take_system_paths(options);
  const bool from_stdin = std::ranges::find(options.files, "-") != options.files.end();
  // Typed text is no encoded data: decoding it would only garble it.
  if ((options.decode || options.test) && from_stdin && is_terminal(standard_input()) &&
      !options.forced) {
    say(_("encoded data is not read from a terminal (use -f to force)"));
    return kFailed;
  }
  const bool to_stdout = options.to_stdout || (from_stdin && !options.test);
  if (to_stdout && is_terminal(standard_output()) && !options.forced) {
    say(_("encoded data is not written to a terminal (use -f to force)"));
    return kFailed;
  }

  std::string key;
  try {
    key = read_password(options, interrupted);
  } catch (const PasswordError& error) {
    say(printable(error.what()));
    return kFailed;
  } catch (const PassInterrupted&) {
    (void)write_text(standard_error(), "\n");
    say(_("interrupted"));
    return stopped_exit_status();
  }

  std::optional<DecodedKind> kinds;
  if (options.test || (options.decode && options.verbose)) {
    try {
      kinds.emplace();
    } catch (const std::runtime_error& error) {
      wipe(key);
      say(error.what());
      return kFailed;
    }
  }
  Run run(options, key, interrupted, kinds ? &*kinds : nullptr);
  run.plan(options.files);
  bool cut_short = false;
  for (const std::string& file : options.files) {
    // A file whose last block is written is done, whenever the signal came;
    // the run stops before the next.
    // Named as the system opens it: on Windows "c " and "c." open "c", and
    // the output is "c.zvx".
    if (interrupted.load() || !run.take(file == "-" ? file : name_as_opened(file))) {
      cut_short = true;
      break;
    }
  }
  run.end();
  wipe(key);
  // A reader that went away ends the run like the other signals.
  if (cut_short || run.cut_short() || stopped_by_closed_reader()) return stopped_exit_status();
  return run.status();
}

}  // namespace zelvo::cli
