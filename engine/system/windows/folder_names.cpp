/*
 * Lists one folder's entries, files and subfolders alike, through a wildcard search that does not
 * descend; nullopt means the search could not start.
 */
#include "engine/system/folder_names.h"

#include <windows.h>

#include <memory>
#include <string_view>
#include <type_traits>

#include "engine/system/windows/wide_names.h"

namespace zelvo {
namespace {

struct FindCloser {
  void operator()(HANDLE listing) const { ::FindClose(listing); }
};
using Listing = std::unique_ptr<std::remove_pointer_t<HANDLE>, FindCloser>;

}  // namespace

std::optional<std::vector<std::string>> folder_names(const std::string& folder) {
  std::string pattern = folder;
  // An empty `folder` gives "*", not "\*", which would name the drive's root; "a" gives "a\*".
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAW found{};
  const HANDLE first = ::FindFirstFileExW(system_path(pattern).c_str(), FindExInfoBasic, &found,
                                          FindExSearchNameMatch, nullptr, 0);
  if (first == INVALID_HANDLE_VALUE) return std::nullopt;
  // Wrapped only after the check, since unique_ptr would close INVALID_HANDLE_VALUE, which is not
  // null.
  const Listing listing(first);
  std::vector<std::string> names;
  // The opening call already filled `found`, so it is used before the next is fetched.
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(narrow(name));
  } while (::FindNextFileW(listing.get(), &found));
  return names;
}

}  // namespace zelvo
