// The window's texts and names cross between Windows (UTF-16) and the
// window model (UTF-8). A name that is not valid UTF-16 (a lone surrogate,
// which Windows allows) is carried as WTF-8, so that it names the same file
// when it comes back.
#pragma once

#include <string>
#include <string_view>

namespace zelvo::win32 {

std::string narrow(std::wstring_view utf16);
std::wstring wide(std::string_view utf8);

}  // namespace zelvo::win32
