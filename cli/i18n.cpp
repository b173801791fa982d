#include "cli/i18n.h"

#include <cstdarg>
#include <cstdio>

namespace zelvo::cli {

std::string format(const char* pattern, ...) {
  va_list arguments;
  va_start(arguments, pattern);
  va_list again;
  // vsnprintf uses up its list, and it runs twice: once to measure, once to write.
  va_copy(again, arguments);
  const int length = std::vsnprintf(nullptr, 0, pattern, arguments);
  va_end(arguments);
  // A negative length is an error and gives an empty string.
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  std::vsnprintf(text.data(), text.size() + 1, pattern, again);
  va_end(again);
  return text;
}

}  // namespace zelvo::cli
