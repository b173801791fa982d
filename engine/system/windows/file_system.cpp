// The file-system seam on Windows. What others may do with a file is
// said when it is opened (its share mode); a second pass is kept out by a
// lock (LockFileEx) on a byte past the data, which no reader meets.
#include "engine/system/file_system.h"

#include <windows.h>

#include <cerrno>
#include <limits>

#include "engine/system/windows/file_identity.h"
#include "engine/system/windows/file_replacement.h"
#include "engine/system/windows/handles.h"
#include "engine/system/windows/link_kinds.h"
#include "engine/system/windows/wide_names.h"
#include "engine/system/windows/windows_error.h"

namespace zelvo {
namespace {

FileHandle file_of(HANDLE handle) {
  return handle == INVALID_HANDLE_VALUE ? last_system_error()
                                        : reinterpret_cast<FileHandle>(handle);
}

OVERLAPPED at_offset(std::int64_t offset) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(offset);
  where.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  return where;
}

// The attributes a replacement takes from the file it replaces; the
// others (compressed, encrypted, sparse, ...) are the file system's own.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

FileStatus status_from(HANDLE handle, const BY_HANDLE_FILE_INFORMATION& info) {
  FileStatus status;
  const DWORD attributes = info.dwFileAttributes;
  if (is_link(attributes, reparse_tag_of(handle, attributes))) {
    status.kind = FileKind::symlink;  // opened as itself: a link or a junction
  } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    status.kind = FileKind::directory;
  } else if (::GetFileType(handle) == FILE_TYPE_DISK) {
    status.kind = FileKind::regular;
  }
  status.permissions = attributes;
  status.read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  status.size = static_cast<std::int64_t>(static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 |
                                          info.nFileSizeLow);
  take_identity(status, handle, info);
  status.links = info.nNumberOfLinks;
  // A replacement's owner is whoever makes it, and its permissions come
  // from its folder, as for any file saved there.
  status.owner_kept = true;
  return status;
}

// Where a pass's lock lies: one byte far past any data a file may hold,
// as SQLite locks bytes past its data. Windows enforces a lock on every
// read and write of its range, so that a lock on the data would refuse
// the readers a pass lets in; here it keeps out other passes alone.
constexpr DWORD kLockOffsetHigh = 0x7fffffff;

int result_of(DWORD error) {
  return error == 0 ? 0 : system_error(error);
}

class WindowsFileSystem final : public FileSystem {
 public:
  // Others may read what the pass reads, but neither write it nor take
  // its name away until the pass is done.
  FileHandle open_for_reading(const std::string& path) override {
    return file_of(::CreateFileW(system_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  }

  // A file the pass writes is its own alone.
  FileHandle open_existing(const std::string& path) override {
    return file_of(::CreateFileW(system_path(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                 nullptr, OPEN_EXISTING, 0, nullptr));
  }

  // A link or a junction is opened as itself: its status says so. Shared
  // as a read is, so that a pass holding the file keeps this one out.
  FileHandle open_unfollowed(const std::string& path) override {
    return file_of(::CreateFileW(system_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  }

  // CREATE_NEW fails on any name that is taken; the name itself is looked
  // at, never what a link there points to. Who may read it comes from its
  // folder, as for every new file.
  FileHandle create_new(const std::string& path, const FileStatus*) override {
    return file_of(::CreateFileW(system_path(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                 nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  }

  int lock(FileHandle file, LockMode mode) override {
    OVERLAPPED far_past_the_data{};
    far_past_the_data.OffsetHigh = kLockOffsetHigh;
    const DWORD flags =
        LOCKFILE_FAIL_IMMEDIATELY | (mode == LockMode::exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    return ::LockFileEx(handle_of(file), flags, 0, 1, 0, &far_past_the_data)
               ? 0
               : unsupported_folded(::GetLastError());
  }

  long read(FileHandle file, std::span<std::byte> data) override {
    DWORD done = 0;
    if (::ReadFile(handle_of(file), data.data(), chunk(data.size()), &done, nullptr)) {
      return static_cast<long>(done);
    }
    return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : last_system_error();
  }

  long write(FileHandle file, std::span<const std::byte> data) override {
    std::size_t written = 0;
    while (written < data.size()) {
      DWORD done = 0;
      if (!::WriteFile(handle_of(file), data.data() + written, chunk(data.size() - written), &done,
                       nullptr)) {
        return last_system_error();
      }
      if (done == 0) break;
      written += done;
    }
    return static_cast<long>(written);
  }

  long read_at(FileHandle file, std::span<std::byte> data, std::int64_t offset) override {
    OVERLAPPED where = at_offset(offset);
    DWORD done = 0;
    if (::ReadFile(handle_of(file), data.data(), chunk(data.size()), &done, &where)) {
      return static_cast<long>(done);
    }
    return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : last_system_error();
  }

  long write_at(FileHandle file, std::span<const std::byte> data, std::int64_t offset) override {
    std::size_t written = 0;
    while (written < data.size()) {
      OVERLAPPED where = at_offset(offset + static_cast<std::int64_t>(written));
      DWORD done = 0;
      if (!::WriteFile(handle_of(file), data.data() + written, chunk(data.size() - written), &done,
                       &where)) {
        return last_system_error();
      }
      if (done == 0) break;
      written += done;
    }
    return static_cast<long>(written);
  }

  int reserve(FileHandle file, std::int64_t size) override {
    if (size <= 0) return 0;
    FILE_ALLOCATION_INFO room{};
    room.AllocationSize.QuadPart = size;
    if (::SetFileInformationByHandle(handle_of(file), FileAllocationInfo, &room, sizeof room)) {
      return 0;
    }
    // File systems that keep no allocation apart from the size (FAT:
    // ERROR_INVALID_PARAMETER); wine has no such call at all.
    const DWORD error = ::GetLastError();
    return error == ERROR_INVALID_PARAMETER ? -EOPNOTSUPP : unsupported_folded(error);
  }

  int close(FileHandle file) override {
    return ::CloseHandle(handle_of(file)) ? 0 : last_system_error();
  }

  int sync(FileHandle file) override {
    return ::FlushFileBuffers(handle_of(file)) ? 0 : last_system_error();
  }

  // Windows writes behind on its own; the sync at the end waits for it.
  int start_writeback(FileHandle, std::int64_t, std::int64_t) override { return 0; }

  // Flushed as on Linux (file_replacement.h says why and where it cannot).
  int sync_folder(const std::string& folder) override {
    return result_of(zelvo::sync_folder(system_replacement_calls(), system_path(folder)));
  }

  // The pass removes only its own files: a temporary one already given the
  // read-only attribute of the source it replaces goes too.
  int remove(const std::string& path) override {
    return result_of(remove_file(system_replacement_calls(), system_path(path)));
  }

  // The file keeps what Windows keeps of it through ReplaceFileW; a link
  // there goes as a name, and what it pointed to stays. A read-only file
  // is replaced as the user asked, and keeps its attribute if it is not.
  int rename(const std::string& from, const std::string& to) override {
    return result_of(replace_file(system_replacement_calls(), system_path(from), system_path(to)));
  }

  int rename_new(const std::string& from, const std::string& to) override {
    return result_of(
        move_to_free_name(system_replacement_calls(), system_path(from), system_path(to)));
  }

  // Windows refuses to rename over a file that is open, and wine to rename
  // one, whatever its share mode.
  bool renames_or_removes_open_files() const override { return false; }

  // Opened for its attributes alone, which no share mode refuses.
  using FileSystem::status;
  int status(const std::string& path, bool follow_links, FileStatus& status) override {
    // A device's name (NUL, CON, COM1, \\.\...) names no file, whether or
    // not the device opens now.
    if (const auto named = exact_wide(path); named && full_path(*named).starts_with(L"\\\\.\\")) {
      status = FileStatus{};
      return 0;
    }
    const DWORD flags =
        FILE_FLAG_BACKUP_SEMANTICS | (follow_links ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    const HANDLE handle = ::CreateFileW(system_path(path).c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return last_system_error();
    // A device (NUL, CON, COM1) opens too, and is no file.
    const int found = this->status(reinterpret_cast<FileHandle>(handle), status);
    ::CloseHandle(handle);
    return found;
  }

  int status(FileHandle file, FileStatus& status) override {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle_of(file), &info)) {
      // A pipe, a console or a device has no such information: not a file.
      if (::GetFileType(handle_of(file)) != FILE_TYPE_DISK) {
        status = FileStatus{};
        return 0;
      }
      return last_system_error();
    }
    status = status_from(handle_of(file), info);
    return 0;
  }

  // Through the handle, which the pass holds open with write access: the
  // read-only attribute does not stop what the pass still does with it.
  int take_permissions(FileHandle file, const FileStatus& model) override {
    FILE_BASIC_INFO basic{};  // times of 0 are left as they are
    basic.FileAttributes = model.permissions & kKeptAttributes;
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return ::SetFileInformationByHandle(handle_of(file), FileBasicInfo, &basic, sizeof basic)
               ? 0
               : last_system_error();
  }

  std::string resolve(const std::string& path) override {
    const HANDLE handle =
        ::CreateFileW(system_path(path).c_str(), FILE_READ_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    // Asked again with the room it says it needs (and one more, whether or
    // not that count holds the NUL). Wine gives no final name past 260
    // characters (ERROR_MORE_DATA whatever the room): empty then.
    std::wstring final_path(MAX_PATH, L'\0');
    DWORD length = 0;
    for (int tries = 0; tries < 3; ++tries) {
      length = ::GetFinalPathNameByHandleW(handle, final_path.data(),
                                           static_cast<DWORD>(final_path.size()), 0);
      if (length == 0 || length < final_path.size()) break;
      final_path.resize(length + 1);
    }
    ::CloseHandle(handle);
    if (length == 0 || length >= final_path.size()) return {};
    final_path.resize(length);
    // The \\?\ form only where the path needs it; it is added again then.
    if (final_path.starts_with(L"\\\\?\\UNC\\")) {
      final_path = L"\\\\" + final_path.substr(8);
    } else if (final_path.starts_with(L"\\\\?\\")) {
      final_path = final_path.substr(4);
    }
    return narrow(final_path);
  }
};

}  // namespace

FileSystem& real_file_system() {
  static WindowsFileSystem instance;
  return instance;
}

}  // namespace zelvo
