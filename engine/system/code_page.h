// Password text as the bytes of the Turkish Windows code page, so that a
// file encoded elsewhere with the same password decodes here. Each system
// converts with its own means: the C library's iconv, Windows' own tables.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zelvo {

// The system cannot convert to the code page at all (no converter for it).
class CodePageUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The code page's bytes of a UTF-8 text; nothing when a character is not
// in the code page (or the text is no UTF-8), and then `unconvertible_at`,
// if given, receives the byte offset where that first character starts.
// Throws CodePageUnavailable when there is no conversion to try. Every
// copy it makes of the text is wiped.
std::optional<std::string> windows_1254_bytes(std::string_view utf8,
                                              std::size_t* unconvertible_at = nullptr);

}  // namespace zelvo
