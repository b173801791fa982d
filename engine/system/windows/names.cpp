#include "engine/system/names.h"

#include <optional>

#include "engine/system/windows/wide_names.h"

namespace zelvo {

// NTFS and FAT take 255 UTF-16 characters in a name, whatever its bytes.
bool name_fits(std::string_view name) {
  return wide(name).size() <= 255;
}

// As GetFullPathNameW makes it, which is what every open does with a
// name; the folders before it are kept as written.
std::string name_as_opened(const std::string& path) {
  const std::optional<std::wstring> named = exact_wide(path);
  if (!named || named->starts_with(L"\\\\?\\")) return path;
  const std::size_t kept = named->find_last_not_of(L" .");
  if (kept == std::wstring::npos || kept + 1 == named->size()) return path;
  const std::wstring trimmed = named->substr(0, kept + 1);
  const std::size_t name_at = trimmed.find_last_of(L"\\/:") + 1;  // 0 without a folder
  const std::wstring name = trimmed.substr(name_at);
  // ".." and "a\." stay: what they name is a folder, not a shorter name.
  if (name.empty() || !full_path(*named).ends_with(L"\\" + name)) return path;
  return narrow(trimmed);
}

}  // namespace zelvo
