// Small pure helpers on full path texts. They split on the platform's one
// separator, byte for byte, and never touch the file system.
#pragma once

#include <string>
#include <string_view>

namespace zelvo {

#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// Everything after the last separator (the whole text when it has none).
std::string Dosya_Adi(std::string_view path, char separator = kSeparator);

// Everything up to and including the last separator (empty when it has none).
std::string Klasor_Yolu(std::string_view path, char separator = kSeparator);

// How many bytes of the text equal the character.
int Karakter_Say(std::string_view text, char character);

// Display form: with five or more separators, the part between the third
// separator from the start and the second from the end becomes ".....".
std::string Yol_Kisalt(std::string_view path, char separator = kSeparator);

}  // namespace zelvo
