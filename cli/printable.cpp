#include "cli/printable.h"

#include <cstdio>

#include "paths/path_text.h"

namespace zelvo::cli {

std::string printable(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Where it is the separator (Windows, whose names take no control
    // characters to escape), a backslash stands for itself.
    if (c == '\\' && kSeparator == '\\') {
      shown += c;
      continue;
    }
    switch (c) {
      case '\\':
        shown += "\\\\";
        break;
      case '\n':
        shown += "\\n";
        break;
      case '\r':
        shown += "\\r";
        break;
      case '\t':
        shown += "\\t";
        break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          char escaped[5];
          std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
          shown += escaped;
        } else {
          shown += c;
        }
    }
  }
  return shown;
}

}  // namespace zelvo::cli
