#include "engine/system/windows/wide_names.h"

#include <windows.h>

#include <cstdint>

namespace zelvo {

std::size_t utf8_sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xc2 && lead < 0xe0) return 2;
  if (lead >= 0xe0 && lead < 0xf0) return 3;
  if (lead >= 0xf0 && lead < 0xf5) return 4;
  return 0;
}

std::wstring wide(std::string_view utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(utf8[at]); };
    const unsigned char lead = byte(i);
    const std::size_t length = utf8_sequence_length(lead);
    std::uint32_t point = length == 1   ? lead
                          : length == 2 ? lead & 0x1f
                          : length == 3 ? lead & 0x0f
                                        : lead & 0x07;
    bool valid = length != 0 && i + length <= utf8.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      valid = (byte(i + k) & 0xc0) == 0x80;
      point = point << 6 | (byte(i + k) & 0x3f);
    }
    if (!valid) {
      // No name Windows gives is so: it cannot name a file there either.
      out.push_back(static_cast<wchar_t>(0xfffd));
      ++i;
      continue;
    }
    if (point >= 0x10000) {
      point -= 0x10000;
      out.push_back(static_cast<wchar_t>(0xd800 + (point >> 10)));
      out.push_back(static_cast<wchar_t>(0xdc00 + (point & 0x3ff)));
    } else {
      out.push_back(static_cast<wchar_t>(point));  // a lone surrogate too
    }
    i += length;
  }
  return out;
}

std::string narrow(std::wstring_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    std::uint32_t point = static_cast<std::uint16_t>(utf16[i]);
    if (point >= 0xd800 && point < 0xdc00 && i + 1 < utf16.size()) {
      const std::uint32_t low = static_cast<std::uint16_t>(utf16[i + 1]);
      if (low >= 0xdc00 && low < 0xe000) {
        point = 0x10000 + ((point - 0xd800) << 10) + (low - 0xdc00);
        ++i;
      }
    }
    if (point < 0x80) {
      out.push_back(static_cast<char>(point));
    } else if (point < 0x800) {
      out.push_back(static_cast<char>(0xc0 | point >> 6));
      out.push_back(static_cast<char>(0x80 | (point & 0x3f)));
    } else if (point < 0x10000) {
      out.push_back(static_cast<char>(0xe0 | point >> 12));
      out.push_back(static_cast<char>(0x80 | (point >> 6 & 0x3f)));
      out.push_back(static_cast<char>(0x80 | (point & 0x3f)));
    } else {
      out.push_back(static_cast<char>(0xf0 | point >> 18));
      out.push_back(static_cast<char>(0x80 | (point >> 12 & 0x3f)));
      out.push_back(static_cast<char>(0x80 | (point >> 6 & 0x3f)));
      out.push_back(static_cast<char>(0x80 | (point & 0x3f)));
    }
  }
  return out;
}

std::wstring system_path(const std::string& path) {
  std::wstring named = wide(path);
  // Folders take 12 characters less: room for an 8.3 name.
  if (named.size() < MAX_PATH - 12 || named.starts_with(L"\\\\?\\")) return named;
  const DWORD needed = ::GetFullPathNameW(named.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return named;
  std::wstring full(needed, L'\0');
  const DWORD length = ::GetFullPathNameW(named.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return named;
  full.resize(length);
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace zelvo
