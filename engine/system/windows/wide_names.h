// Windows keeps names as UTF-16; the pass carries them as UTF-8. A name
// that is not valid UTF-16 (a lone surrogate, which Windows allows) is
// carried in the same way (WTF-8), so that every name makes the round
// trip to the same bytes.
#pragma once

#include <string>
#include <string_view>

namespace zelvo {

std::wstring wide(std::string_view utf8);

// The length of the UTF-8 sequence that starts with `lead`; 0 for a byte
// that starts none.
std::size_t utf8_sequence_length(unsigned char lead);
std::string narrow(std::wstring_view utf16);

// A path as the wide calls take it: one longer than the old limit of 260
// characters made absolute and given the \\?\ prefix that lifts it.
std::wstring system_path(const std::string& path);

}  // namespace zelvo
