#include "cli/decoded_kind.h"

#include <magic.h>

#include <cstddef>
#include <stdexcept>

#include "engine/io_error.h"
#include "engine/secrets.h"
#include "engine/system/streams.h"
#include "engine/xor_kernel.h"

namespace zelvo::cli {
namespace {

// Enough for every common kind's signature and the text checks.
constexpr std::size_t kLookedAt = 8192;

}  // namespace

// libmagic is there wherever the program runs.
const char* DecodedKind::unavailable() {
  return nullptr;
}

DecodedKind::DecodedKind() : cookie_(::magic_open(MAGIC_NONE)) {
  if (!cookie_ || ::magic_load(static_cast<magic_t>(cookie_), nullptr) != 0) {
    const std::string why =
        cookie_ ? ::magic_error(static_cast<magic_t>(cookie_)) : std::string("out of memory");
    if (cookie_) ::magic_close(static_cast<magic_t>(cookie_));
    throw std::runtime_error("cannot load the magic database: " + why);
  }
}

DecodedKind::~DecodedKind() {
  ::magic_close(static_cast<magic_t>(cookie_));
}

std::string DecodedKind::of(FileHandle fd, std::string_view key, const std::string& name,
                            const std::atomic<bool>* interrupted) const {
  WipedBuffer start(kLookedAt);
  std::size_t filled = 0;
  while (filled < kLookedAt) {
    // A pipe or a terminal may keep it waiting.
    const long n = read_stream(fd, start.span().subspan(filled), interrupted);
    if (n < 0) {
      const int error = static_cast<int>(-n);
      throw IoError::from_system_error(error).about(name, IoStep::read, error);
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  if (!key.empty()) KeyStream(key).apply(start.span().first(filled));
  const char* kind = ::magic_buffer(static_cast<magic_t>(cookie_), start.span().data(), filled);
  return kind ? kind : std::string(kUnknownKind);
}

}  // namespace zelvo::cli
