/*
 * Turns the window program's command line into one WindowArguments and holds the help and version
 * texts. A single pass sorts the arguments into files, flags and complaints; the action is chosen
 * only after the last one, so the order of the options does not matter. Nothing is printed here:
 * the caller gets the action, the files and the error text.
 */
#include "front/window_arguments.h"

#include <string_view>

namespace zelvo {

const char* const kWindowHelp =
    "Usage: zelvo-encoder [FILE]...\n"
    "Opens the window of Zelvo's Encoder, with FILE chosen as the source when given.\n"
    "FILE may be a path or a file: URL; of several, the first is taken.\n"
    "\n"
    "Options:\n"
    "  -h, --help     Show this help.\n"
    "  -V, --version  Show the version.\n";

std::string window_version(const std::string& version) {
  return "zelvo-encoder (Zelvo's Encoder) " + version +
         "\n"
         "Copyright (C) 2026 Zelvo.\n"
         "License: proprietary; all rights reserved.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

WindowArguments read_window_arguments(const std::vector<std::string>& arguments) {
  WindowArguments read;
  bool help = false;
  bool version = false;
  std::vector<std::string> unknown;
  std::string value_error;
  bool options_done = false;
  for (const std::string& argument : arguments) {
    const std::string_view arg = argument;
    // The empty check must come before arg[0]; an empty argument counts as a file.
    if (options_done || arg.empty() || arg[0] != '-' || arg == "-") {
      read.files.push_back(argument);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg.starts_with("--")) {
      // Without '=', find gives npos and substr cuts the huge count down to the rest; for
      // "--help=x" the count is 6 - 2 = 4, so "help".
      const std::string_view name = arg.substr(2, arg.find('=') - 2);
      const bool known = name == "help" || name == "help-all" || name == "version";
      if (!known) {
        unknown.emplace_back(name);
      } else if (arg.find('=') != std::string_view::npos) {
        // The first such error is kept; later ones do not overwrite it.
        if (value_error.empty())
          value_error = "Unexpected value after '--" + std::string(name) + "'.";
      } else {
        (name == "version" ? version : help) = true;
      }
    } else {
      for (const char letter : arg.substr(1)) {
        if (letter == 'h') {
          help = true;
        } else if (letter == 'V') {
          version = true;
        } else {
          unknown.emplace_back(1, letter);
        }
      }
    }
  }
  // Errors outrank help and version, so "-hx" is a usage error. A value error hides any unknown
  // options.
  if (!unknown.empty() || !value_error.empty()) {
    read.action = WindowArguments::Action::usage_error;
    if (!value_error.empty()) {
      read.error = value_error;
    } else if (unknown.size() == 1) {
      read.error = "Unknown option '" + unknown.front() + "'.";
    } else {
      read.error = "Unknown options: " + unknown.front();
      for (std::size_t i = 1; i < unknown.size(); ++i) read.error += ", " + unknown[i];
      read.error += '.';
    }
  } else if (help) {
    read.action = WindowArguments::Action::help;
  } else if (version) {
    read.action = WindowArguments::Action::version;
  }
  return read;
}

}  // namespace zelvo
