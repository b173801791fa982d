#include "cli/folder_walk.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "engine/system/windows/wide_names.h"
#include "engine/system/windows/windows_error.h"

namespace zelvo::cli {
namespace {

struct Entry {
  std::wstring name;
  DWORD attributes;
};

std::wstring joined(const std::wstring& folder, const std::wstring& name) {
  return folder.ends_with(L'\\') ? folder + name : folder + L'\\' + name;
}

// The folder's names, sorted so that a run is the same each time; empty
// with `error` set when it cannot be listed.
std::vector<Entry> entries_in(const std::wstring& folder, int& error) {
  std::vector<Entry> entries;
  WIN32_FIND_DATAW found{};
  const HANDLE listing =
      ::FindFirstFileExW(system_path(narrow(joined(folder, L"*"))).c_str(), FindExInfoBasic, &found,
                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (listing == INVALID_HANDLE_VALUE) {
    error = -last_system_error();
    return entries;
  }
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..")
      entries.push_back({std::wstring(name), found.dwFileAttributes});
  } while (::FindNextFileW(listing, &found));
  if (::GetLastError() != ERROR_NO_MORE_FILES) error = -last_system_error();
  ::FindClose(listing);
  std::ranges::sort(entries, {}, &Entry::name);
  return entries;
}

bool is_plain_folder(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Held open while it is walked, without the right for others to delete
// it: Windows then lets no one rename it away or put a link in its place.
// Links and junctions are not opened through (FILE_FLAG_OPEN_REPARSE_POINT).
HANDLE hold(const std::wstring& folder, bool through_links) {
  const DWORD flags =
      FILE_FLAG_BACKUP_SEMANTICS | (through_links ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  return ::CreateFileW(system_path(narrow(folder)).c_str(), FILE_LIST_DIRECTORY,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, flags, nullptr);
}

bool walk_held(const std::wstring& path, const WalkVisitor& visit) {
  int error = 0;
  const std::vector<Entry> entries = entries_in(path, error);
  if (error != 0) visit.failed(narrow(path), error);
  FileSystem& fs = real_file_system();
  for (const Entry& entry : entries) {
    if (visit.stopped()) return false;
    const std::wstring named = joined(path, entry.name);
    if (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;  // a link: skipped
    if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) {
      const HANDLE inner = hold(named, false);
      if (inner == INVALID_HANDLE_VALUE) {
        visit.failed(narrow(named), -last_system_error());
        continue;
      }
      // Swapped for a link since it was listed: what is held is the link
      // itself, and a listing by its name would go through it. Passed over
      // as the links are. Held, the folder keeps its name, so the name
      // tells too (and does where the system opens a link's target).
      BY_HANDLE_FILE_INFORMATION held{};
      if (!::GetFileInformationByHandle(inner, &held)) {
        visit.failed(narrow(named), -last_system_error());
        ::CloseHandle(inner);
        continue;
      }
      const DWORD now_named = ::GetFileAttributesW(system_path(narrow(named)).c_str());
      if (!is_plain_folder(held.dwFileAttributes) || now_named == INVALID_FILE_ATTRIBUTES ||
          !is_plain_folder(now_named)) {
        ::CloseHandle(inner);
        continue;
      }
      const bool went_on = walk_held(named, visit);
      ::CloseHandle(inner);
      if (!went_on) return false;
      continue;
    }
    const std::optional<FileStatus> status = fs.status(narrow(named), false);
    if (!status) {
      visit.failed(narrow(named), -last_system_error());
    } else if (status->kind == FileKind::regular) {
      visit.file(fs, narrow(named), *status);
    }
  }
  return true;
}

}  // namespace

bool walk_folder(const std::string& folder, const WalkVisitor& visit) {
  // The folder named by the user is taken as named, through a link too.
  const HANDLE held = hold(wide(folder), true);
  if (held == INVALID_HANDLE_VALUE) {
    visit.failed(folder, -last_system_error());
    return true;
  }
  const bool went_on = walk_held(wide(folder), visit);
  ::CloseHandle(held);
  return went_on;
}

}  // namespace zelvo::cli
