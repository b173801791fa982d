/*
 * Converts text between UTF-16 and UTF-8 one code point at a time, neither direction reporting
 * failure. A lone surrogate crosses both ways as a three-byte sequence, while a byte that starts
 * no complete sequence becomes U+FFFD in UTF-16.
 */
#include "win32/wide_text.h"

namespace zelvo::win32 {

std::string narrow(std::wstring_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t code = utf16[i];
    if (code >= 0xd800 && code < 0xdc00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xdc00 &&
        utf16[i + 1] < 0xe000) {
      // Each half carries ten bits: d83d de00 gives 0x10000 + 0xf400 + 0x200 = 0x1f600.
      code = 0x10000 + ((code - 0xd800) << 10) + (utf16[i + 1] - 0xdc00);
      ++i;
    }
    const auto put = [&out](char32_t bits) { out += static_cast<char>(bits); };
    if (code < 0x80) {
      put(code);
    } else if (code < 0x800) {
      put(0xc0 | (code >> 6));
      put(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {  // a lone surrogate too
      put(0xe0 | (code >> 12));
      put(0x80 | ((code >> 6) & 0x3f));
      put(0x80 | (code & 0x3f));
    } else {
      put(0xf0 | (code >> 18));
      put(0x80 | ((code >> 12) & 0x3f));
      put(0x80 | ((code >> 6) & 0x3f));
      put(0x80 | (code & 0x3f));
    }
  }
  return out;
}

std::wstring wide(std::string_view utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
    // The mask keeps the lead's own bits: 0x1f, 0x0f or 0x07 for lengths 2, 3 and 4.
    char32_t code = length == 1 ? lead : lead & (0x7f >> length);
    // Checked before the loop, so a sequence cut short by the end of the text is not read past it.
    bool whole = (lead < 0x80 || lead >= 0xc2) && lead < 0xf5 && i + length <= utf8.size();
    for (std::size_t k = 1; whole && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      whole = (next & 0xc0) == 0x80;
      code = (code << 6) | (next & 0x3f);
    }
    if (!whole) {
      out += L'\xfffd';  // a byte that starts no sequence
      // Only one byte is passed over, so the next is tried as a lead: e2 82 41 gives two U+FFFD,
      // then A.
      ++i;
      continue;
    }
    if (code >= 0x10000) {
      code -= 0x10000;
      out += static_cast<wchar_t>(0xd800 + (code >> 10));
      out += static_cast<wchar_t>(0xdc00 + (code & 0x3ff));
    } else {
      out += static_cast<wchar_t>(code);
    }
    i += length;
  }
  return out;
}

}  // namespace zelvo::win32
