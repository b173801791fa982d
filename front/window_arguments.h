// What the window program's command line asks: `zelvo-encoder [FILE]...`,
// with -h/--help and -V/--version, and a usage error (status 2) for any
// other option. Read before any window exists, so that help and version
// need no display.
#pragma once

#include <string>
#include <vector>

namespace zelvo {

struct WindowArguments {
  enum class Action { open_window, help, version, usage_error };
  Action action = Action::open_window;
  std::string error;  // for usage_error: "Unknown option 'x'."
  // The FILE arguments' own bytes, in order: paths or file: URLs. Of
  // several, the window takes the first and says so.
  std::vector<std::string> files;
};

inline constexpr int kUsageError = 2;

extern const char* const kWindowHelp;
// The version text, for a program of version `version`.
std::string window_version(const std::string& version);

// `arguments` without the program's name. "--" ends the options, "-" is
// a file; short options may be run together ("-hV"); options may follow
// files. Help wins over version.
WindowArguments read_window_arguments(const std::vector<std::string>& arguments);

}  // namespace zelvo
