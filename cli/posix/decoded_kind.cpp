/*
 * Names the kind of some bytes through libmagic: one cookie, loaded with the default database on
 * construction, serves each call until the destructor closes it.
 */
#include "cli/decoded_kind.h"

#include <magic.h>

#include <stdexcept>

namespace zelvo::cli {

DecodedKind::DecodedKind() : cookie_(::magic_open(MAGIC_NONE)) {
  if (!cookie_ || ::magic_load(static_cast<magic_t>(cookie_), nullptr) != 0) {
    // Copied into a string before the close, which frees the cookie's error text too.
    const std::string why =
        cookie_ ? ::magic_error(static_cast<magic_t>(cookie_)) : std::string("out of memory");
    if (cookie_) ::magic_close(static_cast<magic_t>(cookie_));
    throw std::runtime_error("cannot load the magic database: " + why);
  }
}

DecodedKind::~DecodedKind() {
  ::magic_close(static_cast<magic_t>(cookie_));
}

std::string DecodedKind::named(std::span<const std::byte> start) const {
  const char* kind = ::magic_buffer(static_cast<magic_t>(cookie_), start.data(), start.size());
  return kind ? kind : std::string(kUnknownKind);
}

}  // namespace zelvo::cli
