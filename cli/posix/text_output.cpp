#include "cli/text_output.h"

#include <span>

#include "engine/system/streams.h"

namespace zelvo::cli {

// A terminal takes the bytes as they are: the locale's text is UTF-8.
int write_text(FileHandle stream, std::string_view text) {
  auto left = std::as_bytes(std::span(text.data(), text.size()));
  while (!left.empty()) {
    const long written = write_stream(stream, left, nullptr);
    if (written < 0) return static_cast<int>(written);
    left = left.subspan(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace zelvo::cli
