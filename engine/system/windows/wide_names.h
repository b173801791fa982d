// Windows keeps names as UTF-16; the pass carries them as UTF-8. A name
// that is not valid UTF-16 (a lone surrogate, which Windows allows) is
// carried in the same way (WTF-8), so that every name makes the round
// trip to the same bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelvo {

// Bytes that start no character (an overlong form, a value past
// U+10FFFF, a surrogate pair written as two sequences) become U+FFFD:
// for text that is shown.
std::wstring wide(std::string_view utf8);
// The same, or nothing when any byte starts no character: for names.
std::optional<std::wstring> exact_wide(std::string_view utf8);

// The length of the UTF-8 sequence that starts with `lead`; 0 for a byte
// that starts none.
std::size_t utf8_sequence_length(unsigned char lead);
std::string narrow(std::wstring_view utf16);

// A path as the wide calls take it: one longer than the old limit of 260
// characters made absolute and given the \\?\ prefix that lifts it.
// A name that is no UTF-8 gives a path that the system refuses as an
// invalid name.
std::wstring system_path(const std::string& path);

// The absolute path the system makes of `path` (GetFullPathNameW): the
// working folder before a relative one, and, as for every name Windows
// opens, no trailing spaces or dots on its last name. Empty on failure.
std::wstring full_path(const std::wstring& path);

}  // namespace zelvo
