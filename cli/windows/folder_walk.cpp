#include "cli/folder_walk.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/system/windows/held_folder.h"
#include "engine/system/windows/link_kinds.h"
#include "engine/system/windows/wide_names.h"
#include "engine/system/windows/windows_error.h"

namespace zelvo::cli {
namespace {

struct Entry {
  std::wstring name;
  DWORD attributes;
  DWORD reparse_tag;
  std::int64_t id;  // as listed; 0 where the file system gives none
};

// A folder held open, closed with its owner.
class HeldFolder {
 public:
  explicit HeldFolder(HANDLE handle) : handle_(handle) {}
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;
  ~HeldFolder() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

std::wstring joined(const std::wstring& folder, const std::wstring& name) {
  return folder.ends_with(L'\\') ? folder + name : folder + L'\\' + name;
}

// Appends what one call lists of the held folder; false at its end or on
// a failure, with the last error set.
template <typename Info>
bool list_more(HANDLE folder, FILE_INFO_BY_HANDLE_CLASS kind, std::vector<Entry>& entries) {
  alignas(LONGLONG) std::byte listing[64 * 1024];
  if (!::GetFileInformationByHandleEx(folder, kind, listing, sizeof listing)) return false;
  for (const std::byte* at = listing;;) {
    const auto& found = *reinterpret_cast<const Info*>(at);
    const std::wstring name(found.FileName, found.FileNameLength / sizeof(wchar_t));
    // A reparse point's tag stands where the extended attributes' size
    // would.
    const DWORD tag = found.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT ? found.EaSize : 0;
    std::int64_t id = 0;
    if constexpr (requires { found.FileId; }) id = found.FileId.QuadPart;
    if (name != L"." && name != L"..") entries.push_back({name, found.FileAttributes, tag, id});
    if (found.NextEntryOffset == 0) return true;
    at += found.NextEntryOffset;
  }
}

// The held folder's names, listed through its handle, so that they are
// its own whatever its path names now; sorted so that a run is the same
// each time; empty with `error` set when it cannot be listed. With their
// ids where the file system lists them (a FAT drive or a share may not).
std::vector<Entry> entries_in(HANDLE folder, int& error) {
  std::vector<Entry> entries;
  if (list_more<FILE_ID_BOTH_DIR_INFO>(folder, FileIdBothDirectoryInfo, entries)) {
    while (list_more<FILE_ID_BOTH_DIR_INFO>(folder, FileIdBothDirectoryInfo, entries)) {
    }
  } else if (const DWORD refused = ::GetLastError(); refused == ERROR_INVALID_PARAMETER ||
                                                     refused == ERROR_INVALID_LEVEL ||
                                                     refused == ERROR_NOT_SUPPORTED) {
    while (list_more<FILE_FULL_DIR_INFO>(folder, FileFullDirectoryInfo, entries)) {
    }
  }
  if (::GetLastError() != ERROR_NO_MORE_FILES) error = -last_system_error();
  std::ranges::sort(entries, {}, &Entry::name);
  return entries;
}

// Held open while it is walked, without the right for others to delete
// it: Windows then lets no one rename it away or put a link in its place.
constexpr ACCESS_MASK kHeldAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES;
constexpr DWORD kHeldShare = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Whether the held folder is the one listed as `entry`, and a folder that
// is no link, by its handle: a link or a junction put in its place since
// is held as itself, or (under wine, which opens a POSIX link's target
// whatever is asked) is another folder.
bool holds_listed_folder(HANDLE folder, const Entry& entry, int& error) {
  BY_HANDLE_FILE_INFORMATION held{};
  if (!::GetFileInformationByHandle(folder, &held)) {
    error = -last_system_error();
    return false;
  }
  const auto index = static_cast<std::int64_t>(
      static_cast<std::uint64_t>(held.nFileIndexHigh) << 32 | held.nFileIndexLow);
  // A file system whose ids are longer than 64 bits lists none (-1) or
  // none that fits.
  const bool listed_id = entry.id != 0 && entry.id != -1;
  return is_plain_folder(held.dwFileAttributes, reparse_tag_of(folder, held.dwFileAttributes)) &&
         (!listed_id || index == entry.id);
}

bool walk_held(HANDLE folder, const std::wstring& path, const WalkVisitor& visit) {
  const std::string shown = narrow(path);
  const std::unique_ptr<FileSystem> fs = file_system_in_folder(folder, shown);
  int error = 0;
  const std::vector<Entry> entries = entries_in(folder, error);
  if (error != 0) visit.failed(shown, error);
  for (const Entry& entry : entries) {
    if (visit.stopped()) return false;
    const std::string named = narrow(joined(path, entry.name));
    if (is_link(entry.attributes, entry.reparse_tag)) continue;  // a link: skipped
    if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) {
      const HeldFolder inner(open_folder_in(folder, entry.name, kHeldAccess, kHeldShare));
      if (inner.get() == INVALID_HANDLE_VALUE) {
        visit.failed(named, -last_system_error());
        continue;
      }
      // Swapped for a link since it was listed: passed over as the links
      // are.
      error = 0;
      if (!holds_listed_folder(inner.get(), entry, error)) {
        if (error != 0) visit.failed(named, error);
        continue;
      }
      if (!walk_held(inner.get(), joined(path, entry.name), visit)) return false;
      continue;
    }
    FileStatus status;
    if (const int found = fs->status(named, false, status); found < 0) {
      visit.failed(named, -found);
    } else if (status.kind == FileKind::regular) {
      visit.file(*fs, named, status);
    }
  }
  return true;
}

}  // namespace

bool walk_folder(const std::string& folder, const WalkVisitor& visit) {
  // The folder named by the user is taken as named, through a link too.
  const HeldFolder held(::CreateFileW(system_path(folder).c_str(), kHeldAccess, kHeldShare, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (held.get() == INVALID_HANDLE_VALUE) {
    visit.failed(folder, -last_system_error());
    return true;
  }
  return walk_held(held.get(), wide(folder), visit);
}

}  // namespace zelvo::cli
