/*
 * Turns argv into an Options or throws UsageError with words for the user. The scan takes the
 * options one by one and refuses a bad value at once; what depends on several options waits until
 * the scan is over, so that their order does not matter. A missing FILE becomes "-" in the list
 * before the checks on standard input, which then cover both ways of asking for it. getopt keeps
 * its position in globals, so two scans may not run at the same time.
 */
#include "cli/options.h"

#include <getopt.h>

#include <charconv>
#include <string_view>

#include "cli/help_lines.h"
#include "cli/i18n.h"
#include "paths/path_text.h"

namespace zelvo::cli {

std::string usage_text() {
  const SystemHelp lines = system_help();
  // The three %s stand for password_fd, help and exit_status, in that order, which a translation
  // must respect. The help line has to bring its own line end, or -V would run on behind it.
  return format(
      _("Usage: zelvo-encode [OPTION]... [FILE]...\n"
        "Encodes each FILE with a password: every byte XOR the next byte of the\n"
        "repeating password (its Windows-1254 bytes). The same command with the\n"
        "same password gives the file back. This hides a file from a casual look;\n"
        "it is not encryption.\n"
        "\n"
        "Output (by default FILE.zvx beside FILE):\n"
        "  -d, --decode           FILE.zvx gives FILE (the same pass, other names)\n"
        "  -t, --test             decode each FILE in memory and tell whether the\n"
        "                         password is right at every key position; nothing\n"
        "                         is written\n"
        "  -S, --suffix=SUF       the suffix instead of .zvx, both ways\n"
        "  -c, --stdout           write to standard output, leave the files as they are\n"
        "  -o, --output=PATH      write the output to PATH (one FILE only; - is\n"
        "                         standard output)\n"
        "  -i, --in-place         replace each FILE with its output\n"
        "  -r, --recursive        do the files under each FILE that is a folder\n"
        "  -f, --force            replace an existing output without asking; also do\n"
        "                         a FILE that has the suffix, other hard links, or\n"
        "                         encoded data for a terminal\n"
        "  -n, --no-clobber       never replace an existing output: skip the file\n"
        "  -k, --keep             keep each FILE (it always is; taken for gzip's sake)\n"
        "An existing output is otherwise asked about on the terminal, and skipped\n"
        "when there is none.\n"
        "\n"
        "Password (else asked twice on the terminal, without echo):\n"
        "      --password-file=F  the first line of file F (- for standard input)\n"
        "%s"
        "\n"
        "  -q, --quiet            no progress line, no notes\n"
        "  -v, --verbose          name each file done, with its size (decoded: its kind)\n"
        "%s"
        "  -V, --version          show the version\n"
        "\n"
        "A FILE of -, or no FILE when standard input is not a terminal, encodes\n"
        "standard input to standard output.\n"
        "%s"),
      lines.password_fd, lines.help, lines.exit_status);
}

namespace {

// from_chars skips no blanks and takes no plus sign, and the whole text must be the number: "3"
// gives 3, "3x" stops short of the text's end, "-1" parses but is refused as negative, and a
// number too large for int comes back as an error.
int descriptor(std::string_view text) {
  int value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) {
    throw UsageError(format(_("--password-fd takes a file descriptor number, not '%s'"),
                            std::string(text).c_str()));
  }
  return value;
}

}  // namespace

Options parse_options(int argc, char** argv, bool input_is_terminal) {
  // Starting above every char value keeps these options, which have no short letter, from meeting
  // one in the switch.
  enum { kPasswordFile = 256, kPasswordFd };
  static const option kLong[] = {
      {"decode", no_argument, nullptr, 'd'},
      {"test", no_argument, nullptr, 't'},
      {"suffix", required_argument, nullptr, 'S'},
      {"stdout", no_argument, nullptr, 'c'},
      {"output", required_argument, nullptr, 'o'},
      {"in-place", no_argument, nullptr, 'i'},
      {"recursive", no_argument, nullptr, 'r'},
      {"force", no_argument, nullptr, 'f'},
      {"no-clobber", no_argument, nullptr, 'n'},
      {"keep", no_argument, nullptr, 'k'},
      {"password-file", required_argument, nullptr, kPasswordFile},
      {"password-fd", required_argument, nullptr, kPasswordFd},
      {"quiet", no_argument, nullptr, 'q'},
      {"verbose", no_argument, nullptr, 'v'},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0},
  };
  Options options;
  bool no_clobber = false;
  opterr = 0;  // the message is ours
  optind = 0;  // a fresh scan, permuting options and files as GNU tools do
  for (int c; (c = ::getopt_long(argc, argv, "dtS:co:irfnkqvhV", kLong, nullptr)) != -1;) {
    switch (c) {
      case 'd':
        options.decode = true;
        break;
      case 't':
        options.test = true;
        break;
      case 'S':
        options.suffix = optarg;
        // Added to a name, an empty suffix would leave the output named as its FILE.
        if (options.suffix.empty()) throw UsageError(_("the suffix may not be empty"));
        // It is added to a name: with a separator it would name another
        // folder.
        if (options.suffix.find_first_of(std::string("/") + kSeparator) != std::string::npos) {
          throw UsageError(_("the suffix may not hold a '/'"));
        }
        break;
      case 'c':
        options.to_stdout = true;
        break;
      case 'o':
        // Only the bare "-" is standard output; "-o ./-" names a file. Since this sets another
        // field than a path does, "-o - -o out" counts as two outputs and is refused below, while
        // "-o - -c" counts as one.
        if (std::string_view(optarg) == "-") {
          options.to_stdout = true;
        } else {
          options.output = optarg;
          if (options.output->empty()) throw UsageError(_("-o needs a path"));
        }
        break;
      case 'i':
        options.in_place = true;
        break;
      case 'r':
        options.recursive = true;
        break;
      case 'f':
        options.forced = true;
        break;
      case 'n':
        no_clobber = true;
        break;
      case 'k':  // the source is never removed
        break;
      case kPasswordFile:
        options.password_file = optarg;
        break;
      case kPasswordFd:
        options.password_fd = descriptor(optarg);
        break;
      case 'q':
        options.quiet = true;
        break;
      case 'v':
        options.verbose = true;
        break;
      case 'h':
        options.help = true;
        break;
      case 'V':
        options.version = true;
        break;
      default:
        // A short option that is unknown or lacks its value leaves its letter in optopt: a last
        // "-S" is told that it needs a value, "-x" is named as unknown. An unknown long option
        // leaves optopt 0 and is named by the argument just scanned.
        if (optopt != 0 && c == '?' &&
            std::string_view("So").find(static_cast<char>(optopt)) != std::string_view::npos) {
          throw UsageError(format(_("option -%c needs a value"), optopt));
        }
        throw UsageError(format(
            _("unknown option: %s"),
            optopt ? (std::string("-") + static_cast<char>(optopt)).c_str() : argv[optind - 1]));
    }
  }
  // Help and version pass over the checks below, so "-h -f -n" is no error, though a bad value met
  // in the scan still is. On this way out files is empty and replace is still ask.
  if (options.help || options.version) return options;
  // The scan has moved the options to the front of argv, so the files follow from optind in the
  // order given.
  options.files.assign(argv + optind, argv + argc);
  // With no FILE, standard input is the data, as gzip takes it; but not
  // from a terminal, where a FILE was more likely forgotten than data
  // meant to be typed, nor where the output is a file's own.
  if (options.files.empty()) {
    if (input_is_terminal || options.output || options.in_place) {
      throw UsageError(_("no FILE given"));
    }
    options.files.emplace_back("-");
  }
  if (options.forced && no_clobber) throw UsageError(_("-f and -n exclude each other"));
  options.replace = options.forced ? Replace::always : no_clobber ? Replace::never : Replace::ask;
  const int outputs =
      (options.output ? 1 : 0) + (options.in_place ? 1 : 0) + (options.to_stdout ? 1 : 0);
  if (outputs > 1) throw UsageError(_("-o, -c and -i exclude each other"));
  if (options.test && outputs > 0)
    throw UsageError(_("-t writes nothing: -o, -c and -i do not apply"));
  // Standard input counts as a FILE here: "-o out -" passes this check and is refused further
  // down.
  if (options.output && options.files.size() != 1) {
    throw UsageError(_("-o takes exactly one FILE"));
  }
  // Every file of a folder would be written to the one PATH.
  if (options.output && options.recursive) throw UsageError(_("-o and -r exclude each other"));
  // read_password looks at the descriptor first and would pass over the file without a word.
  if (options.password_file && options.password_fd) {
    throw UsageError(_("--password-file and --password-fd exclude each other"));
  }
  int streams = 0;
  for (const std::string& file : options.files) {
    if (file.empty()) throw UsageError(_("an empty FILE name"));
    // The match is exact, so "./-" is a file of that name and does not count.
    streams += file == "-";
  }
  if (streams > 1) throw UsageError(_("- may be given once"));
  if (streams == 1 && (options.output || options.in_place)) {
    throw UsageError(_("- writes to standard output: -o and -i do not apply to it"));
  }
  const bool stdin_read = streams == 1;
  // An unset option compares unequal, so only a source that was given counts; descriptor 0 is
  // standard input too. "--password-file=-" with no FILE and input from a pipe ends here, since
  // "-" was put in the list above.
  if (stdin_read && (options.password_file == "-" || options.password_fd == 0)) {
    throw UsageError(_("standard input cannot hold both the password and the data"));
  }
  return options;
}

}  // namespace zelvo::cli
