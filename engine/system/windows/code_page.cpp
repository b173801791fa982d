#include "engine/system/code_page.h"

#include <windows.h>

#include "engine/secrets.h"
#include "engine/system/windows/wide_names.h"

namespace zelvo {
namespace {

constexpr UINT kTurkish = 1254;

// The code page's byte of one character, when it has one.
std::optional<char> byte_of(std::string_view character) {
  wchar_t units[2] = {};
  const int count = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, character.data(),
                                          static_cast<int>(character.size()), units, 2);
  if (count <= 0) return std::nullopt;
  char byte = 0;
  BOOL defaulted = FALSE;
  const int written = ::WideCharToMultiByte(kTurkish, WC_NO_BEST_FIT_CHARS, units, count, &byte, 1,
                                            nullptr, &defaulted);
  wipe_bytes(units, sizeof units);
  if (written != 1 || defaulted) return std::nullopt;
  return byte;
}

}  // namespace

// A character at a time, so that the first one outside the code page is
// found where it starts, and no converted copy of the whole text is left.
std::optional<std::string> windows_1254_bytes(std::string_view utf8,
                                              std::size_t* unconvertible_at) {
  if (!::IsValidCodePage(kTurkish)) {
    throw CodePageUnavailable(
        "no conversion to the Turkish Windows code page (1254): it is not installed");
  }
  std::string bytes;
  bytes.reserve(utf8.size());  // never longer than the UTF-8
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t length = utf8_sequence_length(static_cast<unsigned char>(utf8[at]));
    const std::optional<char> byte =
        length != 0 && at + length <= utf8.size() ? byte_of(utf8.substr(at, length)) : std::nullopt;
    if (!byte) {
      if (unconvertible_at) *unconvertible_at = at;
      wipe(bytes);
      return std::nullopt;
    }
    bytes.push_back(*byte);
    at += length;
  }
  return bytes;
}

}  // namespace zelvo
