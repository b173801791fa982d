#include "engine/system/windows/wide_names.h"

#include <windows.h>

#include <cstdint>
#include <optional>

namespace zelvo {
namespace {

constexpr wchar_t kReplacement = 0xfffd;

bool is_high_surrogate(std::uint32_t point) {
  return point >= 0xd800 && point < 0xdc00;
}
bool is_low_surrogate(std::uint32_t point) {
  return point >= 0xdc00 && point < 0xe000;
}

struct Sequence {
  std::uint32_t point = 0;
  std::size_t length = 0;  // 0: no character starts here
};

// The character that starts at `at`, in its shortest form alone and no
// higher than U+10FFFF, as narrow() writes it.
Sequence sequence_at(std::string_view utf8, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(utf8[at + k]); };
  const std::size_t length = utf8_sequence_length(byte(0));
  if (length == 0 || at + length > utf8.size()) return {};
  std::uint32_t point = length == 1   ? byte(0)
                        : length == 2 ? byte(0) & 0x1f
                        : length == 3 ? byte(0) & 0x0f
                                      : byte(0) & 0x07;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xc0) != 0x80) return {};
    point = point << 6 | (byte(k) & 0x3f);
  }
  constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < kLeast[length] || point > 0x10ffff) return {};
  return {point, length};
}

// Each character's UTF-16; `exact` false once a byte starts none. A
// surrogate pair written as two sequences is not one: narrow() writes a
// pair as the character it stands for, and a lone surrogate alone so.
std::wstring converted(std::string_view utf8, bool& exact) {
  std::wstring out;
  out.reserve(utf8.size());
  exact = true;
  for (std::size_t i = 0; i < utf8.size();) {
    const Sequence here = sequence_at(utf8, i);
    if (here.length == 0) {
      out.push_back(kReplacement);
      exact = false;
      ++i;
      continue;
    }
    if (is_high_surrogate(here.point)) {
      const Sequence next = sequence_at(utf8, i + here.length);
      if (next.length != 0 && is_low_surrogate(next.point)) {
        out.append(2, kReplacement);
        exact = false;
        i += here.length + next.length;
        continue;
      }
    }
    std::uint32_t point = here.point;
    if (point >= 0x10000) {
      point -= 0x10000;
      out.push_back(static_cast<wchar_t>(0xd800 + (point >> 10)));
      out.push_back(static_cast<wchar_t>(0xdc00 + (point & 0x3ff)));
    } else {
      out.push_back(static_cast<wchar_t>(point));  // a lone surrogate too
    }
    i += here.length;
  }
  return out;
}

}  // namespace

std::size_t utf8_sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xc2 && lead < 0xe0) return 2;
  if (lead >= 0xe0 && lead < 0xf0) return 3;
  if (lead >= 0xf0 && lead < 0xf5) return 4;
  return 0;
}

std::wstring wide(std::string_view utf8) {
  bool exact = true;
  return converted(utf8, exact);
}

std::optional<std::wstring> exact_wide(std::string_view utf8) {
  bool exact = true;
  std::wstring out = converted(utf8, exact);
  if (!exact) return std::nullopt;
  return out;
}

std::string narrow(std::wstring_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    std::uint32_t point = static_cast<std::uint16_t>(utf16[i]);
    if (is_high_surrogate(point) && i + 1 < utf16.size()) {
      const std::uint32_t low = static_cast<std::uint16_t>(utf16[i + 1]);
      if (is_low_surrogate(low)) {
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

std::wstring full_path(const std::wstring& path) {
  const DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return {};
  std::wstring full(needed, L'\0');
  const DWORD length = ::GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return {};
  full.resize(length);
  return full;
}

std::wstring system_path(const std::string& path) {
  const std::optional<std::wstring> exact = exact_wide(path);
  // Bytes that are no name's UTF-8 name no file: a character that no
  // Windows name may hold, in their place, has the system refuse the name
  // as invalid, where U+FFFD could name another file.
  if (!exact) return L"\x01";
  const std::wstring& named = *exact;
  if (named.starts_with(L"\\\\?\\") || named.starts_with(L"\\\\.\\")) return named;
  // The length that counts is the absolute path's: a short relative one
  // under a deep working folder passes the limit too. Folders take 12
  // characters less: room for an 8.3 name.
  const std::wstring full = full_path(named);
  if (full.empty() || full.size() < MAX_PATH - 12) return named;
  if (full.starts_with(L"\\\\.\\") || full.starts_with(L"\\\\?\\")) return named;
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace zelvo
