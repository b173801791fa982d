#include "cli/options.h"

#include <getopt.h>

#include <charconv>
#include <string_view>

namespace zelvo::cli {

const char* const kUsageText =
    "Usage: zelvo-encode [OPTIONS] FILE...\n"
    "Encodes each FILE with a password: every byte XOR the next byte of the\n"
    "repeating password (its Windows-1254 bytes). The same command with the\n"
    "same password gives the file back. This hides a file from a casual look;\n"
    "it is not encryption.\n"
    "\n"
    "Output (by default FILE.zvx beside FILE):\n"
    "  -o, --output=PATH      write the output to PATH (one FILE only)\n"
    "  -i, --in-place         replace each FILE with its output\n"
    "  -f, --force            replace an existing output without asking\n"
    "  -n, --no-clobber       never replace an existing output: skip the file\n"
    "An existing output is otherwise asked about on the terminal, and skipped\n"
    "when there is none.\n"
    "\n"
    "Password (else asked twice on the terminal, without echo):\n"
    "      --password-file=F  the first line of file F (- for standard input)\n"
    "      --password-fd=N    the first line read from file descriptor N\n"
    "\n"
    "  -q, --quiet            no progress line\n"
    "  -h, --help             show this help\n"
    "  -V, --version          show the version\n"
    "\n"
    "A FILE of - encodes standard input to standard output.\n"
    "Exit status: 0 when every file was done, 1 when a file failed or was\n"
    "skipped, 2 for a usage error, 128 + N when signal N stopped it (130 for\n"
    "Ctrl-C); a file whose last block was written by then is done.\n";

namespace {

int descriptor(std::string_view text) {
  int value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) {
    throw UsageError("--password-fd takes a file descriptor number, not '" + std::string(text) +
                     "'");
  }
  return value;
}

}  // namespace

Options parse_options(int argc, char** argv) {
  enum { kPasswordFile = 256, kPasswordFd };
  static const option kLong[] = {
      {"output", required_argument, nullptr, 'o'},
      {"in-place", no_argument, nullptr, 'i'},
      {"force", no_argument, nullptr, 'f'},
      {"no-clobber", no_argument, nullptr, 'n'},
      {"password-file", required_argument, nullptr, kPasswordFile},
      {"password-fd", required_argument, nullptr, kPasswordFd},
      {"quiet", no_argument, nullptr, 'q'},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0},
  };
  Options options;
  bool forced = false;
  bool no_clobber = false;
  opterr = 0;  // the message is ours
  optind = 1;
  for (int c; (c = ::getopt_long(argc, argv, "+o:ifnqhV", kLong, nullptr)) != -1;) {
    switch (c) {
      case 'o':
        options.output = optarg;
        break;
      case 'i':
        options.in_place = true;
        break;
      case 'f':
        forced = true;
        break;
      case 'n':
        no_clobber = true;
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
      case 'h':
        options.help = true;
        break;
      case 'V':
        options.version = true;
        break;
      default:
        throw UsageError(
            optopt ? std::string("unknown option or missing value: -") + static_cast<char>(optopt)
                   : std::string("unknown option or missing value: ") + argv[optind - 1]);
    }
  }
  if (options.help || options.version) return options;
  options.files.assign(argv + optind, argv + argc);

  if (options.files.empty()) throw UsageError("no FILE given");
  if (forced && no_clobber) throw UsageError("-f and -n exclude each other");
  options.replace = forced ? Replace::always : no_clobber ? Replace::never : Replace::ask;
  if (options.output && options.in_place) throw UsageError("-o and -i exclude each other");
  if (options.output && options.files.size() != 1) throw UsageError("-o takes exactly one FILE");
  if (options.output && options.output->empty()) throw UsageError("-o needs a path");
  if (options.password_file && options.password_fd) {
    throw UsageError("--password-file and --password-fd exclude each other");
  }
  int streams = 0;
  for (const std::string& file : options.files) {
    if (file.empty()) throw UsageError("an empty FILE name");
    streams += file == "-";
  }
  if (streams > 1) throw UsageError("- may be given once");
  if (streams == 1 && (options.output || options.in_place)) {
    throw UsageError("- writes to standard output: -o and -i do not apply to it");
  }
  if (streams == 1 && (options.password_file == "-" || options.password_fd == 0)) {
    throw UsageError("standard input cannot hold both the password and the data");
  }
  return options;
}

}  // namespace zelvo::cli
