// Developer tool: runs the real encoding pass with a console host.
//   zelvo-pass [--key TEXT | --key-hex HEX] [--answer yes|no|cancel] [--trace] [--] SRC DST
#include <charconv>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "bench/trace_host.h"
#include "engine/encoding_pass.h"
#include "engine/io_error.h"
#include "engine/system/file_size_signal.h"

namespace {

// The exit status 2 keeps bad usage apart from 1, a failed pass.
int usage() {
  std::cerr << "usage: zelvo-pass (--key TEXT | --key-hex HEX) [--answer yes|no|cancel]"
               " [--trace] [--] SRC DST\n";
  return 2;
}

// Two hex digits a byte, nothing else.
std::optional<std::string> from_hex(std::string_view hex) {
  // Also guarantees that every step of the loop has two characters to read.
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    const char* first = hex.data() + i;
    const auto [end, error] = std::from_chars(first, first + 2, value, 16);
    // from_chars reports no error when it stops early: "4g" gives 4 with the end after one
    // character, so the end must be checked too.
    if (error != std::errc() || end != first + 2) return std::nullopt;
    bytes.push_back(static_cast<char>(value));
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  zelvo::ignore_file_size_signal();
  std::string paths[2];
  int path_count = 0;
  std::optional<std::string> key;
  // Without --answer a replace question is answered with cancel.
  zelvo::Answer answer = zelvo::Answer::cancel;
  bool trace = false;
  bool options_done = false;

  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    // A lone "-" counts as an option here and ends in usage(), unless "--" came before it.
    if (options_done || !arg.starts_with("-")) {
      if (path_count == 2) return usage();
      paths[path_count++] = std::string(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "--trace") {
      trace = true;
    } else if (arg == "--key" && has_value) {
      // The next argument is taken whatever it looks like, even with a leading dash. As the last
      // argument, --key has no value and falls through to usage().
      key = argv[++i];
    } else if (arg == "--key-hex" && has_value) {
      // An empty HEX passes here as an empty key and is turned down after the loop.
      if (!(key = from_hex(argv[++i]))) return usage();
    } else if (arg == "--answer" && has_value) {
      const std::string_view value = argv[++i];
      if (value == "yes")
        answer = zelvo::Answer::yes;
      else if (value == "no")
        answer = zelvo::Answer::no;
      else if (value == "cancel")
        answer = zelvo::Answer::cancel;
      else
        return usage();
    } else {
      return usage();
    }
  }
  if (path_count != 2 || !key || key->empty()) return usage();

  zelvo::TraceHost host(trace ? &std::cout : nullptr, answer);
  try {
    const bool completed = zelvo::sifrele(host, paths[0], paths[1], *key);
    // A pass that returns false still exits with 0; only this line tells the two outcomes apart.
    std::cout << "result " << (completed ? "true" : "false") << '\n';
    return 0;
  } catch (const zelvo::IoError& error) {
    // Goes to standard output like the result, so a caller reads both outcomes from one stream.
    std::cout << "error " << error.code() << ' ' << error.what() << '\n';
    return 1;
  }
}
