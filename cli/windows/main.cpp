// zelvo-encode.exe: the encoding pass for scripts and many files. The
// arguments come as UTF-16 and go on as UTF-8, as the rest of the program
// carries names; the paths among them are taken as Windows takes them once
// the options are read (cli/system_arguments.h).
#include <string>
#include <vector>

#include "cli/encode_files.h"
#include "engine/system/windows/wide_names.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  bool options_ended = false;
  for (int i = 0; i < argc; ++i) {
    std::string argument = zelvo::narrow(argv[i]);
    options_ended = options_ended || (i > 0 && argument == "--");
    // The help, as Windows' own programs are asked for theirs.
    if (i > 0 && !options_ended && argument == "/?") argument = "--help";
    arguments.push_back(std::move(argument));
  }
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  return zelvo::cli::encode_files(argc, pointers.data());
}
