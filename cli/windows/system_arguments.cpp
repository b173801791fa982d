#include "cli/system_arguments.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/system/windows/wide_names.h"

namespace zelvo::cli {
namespace {

void as_backslashes(std::string& path) {
  std::ranges::replace(path, '/', '\\');
}

bool same_letter(wchar_t a, wchar_t b) {
  return ::CompareStringOrdinal(&a, 1, &b, 1, TRUE) == CSTR_EQUAL;
}

// * any run of characters, ? one, letters in either case, as Windows
// matches. FindFirstFileExW also matches a name's short 8.3 alias ("*.htm"
// finds "page.html" through PAGE~1.HTM): the long name alone decides here.
bool matches(std::wstring_view pattern, std::wstring_view name) {
  if (pattern == L"*.*") pattern = L"*";  // every name, with a dot or without
  std::size_t p = 0, n = 0, star = std::wstring_view::npos, resumed = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == L'?' || (pattern[p] != L'*' && same_letter(pattern[p], name[n])))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == L'*') {
      star = p++;
      resumed = n;
    } else if (star != std::wstring_view::npos) {
      p = star + 1;
      n = ++resumed;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

// The names the last part of `pattern` matches in its folder, each joined
// to the folder as it was typed; none when it matches nothing or the
// folder cannot be listed.
std::vector<std::string> expanded(const std::string& pattern) {
  const std::size_t cut = pattern.find_last_of("\\:");
  const std::string folder = cut == std::string::npos ? "" : pattern.substr(0, cut + 1);
  const std::wstring last = wide(pattern.substr(folder.size()));
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  const HANDLE listing =
      ::FindFirstFileExW(system_path(pattern).c_str(), FindExInfoBasic, &found,
                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (listing == INVALID_HANDLE_VALUE) return {};
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L".." && matches(last, name)) names.emplace_back(name);
  } while (::FindNextFileW(listing, &found));
  ::FindClose(listing);
  // In name order as Windows sorts names, letters in either case alike.
  std::ranges::sort(names, [](const std::wstring& a, const std::wstring& b) {
    const int order = ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                             static_cast<int>(b.size()), TRUE);
    return order == CSTR_EQUAL ? a < b : order == CSTR_LESS_THAN;
  });
  std::vector<std::string> paths;
  for (const std::wstring& name : names) paths.push_back(folder + narrow(name));
  return paths;
}

bool has_wildcard(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\:");
  return path.find_first_of("*?", cut == std::string_view::npos ? 0 : cut + 1) !=
         std::string_view::npos;
}

}  // namespace

// As the C runtime of other programs expands them: the last part of a
// path only, and a name that holds no wildcard as it is.
void take_system_paths(Options& options) {
  std::vector<std::string> files;
  for (std::string file : options.files) {
    if (file == "-") {
      files.push_back(file);
      continue;
    }
    as_backslashes(file);
    std::vector<std::string> found =
        has_wildcard(file) ? expanded(file) : std::vector<std::string>{};
    if (found.empty()) {
      files.push_back(std::move(file));
    } else {
      files.insert(files.end(), found.begin(), found.end());
    }
  }
  options.files = std::move(files);
  if (options.output) as_backslashes(*options.output);
  if (options.password_file && *options.password_file != "-") {
    as_backslashes(*options.password_file);
  }
}

}  // namespace zelvo::cli
