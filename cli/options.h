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
  bool in_place = false;
  Replace replace = Replace::ask;
  std::optional<std::string> password_file;  // "-" is standard input
  std::optional<int> password_fd;
  bool quiet = false;
  bool help = false;
  bool version = false;
};

// A command line that cannot be carried out as written.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

Options parse_options(int argc, char** argv);

extern const char* const kUsageText;

}  // namespace zelvo::cli
