// zelvo-encode.exe: the encoding pass for scripts and many files. The
// arguments come as UTF-16 and go on as UTF-8, as the rest of the program
// carries names, with each '/' as the backslash Windows takes it for: no
// Windows name holds one, and the program splits paths on the backslash.
#include <algorithm>
#include <string>
#include <vector>

#include "cli/encode_files.h"
#include "engine/system/windows/wide_names.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) {
    std::string argument = zelvo::narrow(argv[i]);
    std::ranges::replace(argument, '/', '\\');
    arguments.push_back(std::move(argument));
  }
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  return zelvo::cli::encode_files(argc, pointers.data());
}
