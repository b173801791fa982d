/*
 * Tests whether text fits by converting it and wiping the result.
 */
#include "front/code_page_check.h"

#include "engine/secrets.h"
#include "engine/system/code_page.h"

namespace zelvo {

std::optional<std::string> password_bytes(std::string_view utf8) {
  try {
    return windows_1254_bytes(utf8);
  } catch (const CodePageUnavailable&) {
    // Callers cannot tell this from a character outside the code page.
    return std::nullopt;
  }
}

bool fits_password_box(std::string_view utf8) {
  std::optional<std::string> bytes = password_bytes(utf8);
  if (!bytes) return false;
  wipe(*bytes);
  return true;
}

}  // namespace zelvo
