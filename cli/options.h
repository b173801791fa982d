// What the command line asks for.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelvo::cli {

enum class Replace { ask, always, never };

struct Options {
  std::vector<std::string> files;  // "-" is standard input to standard output
  std::optional<std::string> output;
  bool to_stdout = false;  // -c, or -o -
  bool in_place = false;
  bool decode = false;  // names: FILE.zvx gives FILE
  bool test = false;    // -t: decode in memory and tell each file's kind
  std::string suffix = ".zvx";
  bool recursive = false;
  bool forced = false;  // -f: also past the suffix, link and terminal checks
  Replace replace = Replace::ask;
  std::optional<std::string> password_file;  // "-" is standard input
  std::optional<int> password_fd;
  bool quiet = false;
  bool verbose = false;  // -v: each file done, with its size
  bool help = false;
  bool version = false;
};

// A command line that cannot be carried out as written.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Options may follow the files, as GNU tools take them; "--" ends them.
// No FILE is standard input when that is not a terminal.
Options parse_options(int argc, char** argv, bool input_is_terminal);

// The help, in the user's language.
std::string usage_text();

}  // namespace zelvo::cli
