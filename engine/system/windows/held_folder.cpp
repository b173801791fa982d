#include "engine/system/windows/held_folder.h"

#include <windows.h>
#include <winternl.h>

#include <cstring>
#include <optional>

#include "engine/system/windows/link_kinds.h"
#include "engine/system/windows/wide_names.h"
#include "engine/system/windows/windows_error.h"

namespace zelvo {
namespace {

struct Opening {
  ACCESS_MASK access;
  ULONG share;
  ULONG disposition;  // FILE_OPEN, FILE_CREATE
  ULONG options;      // FILE_OPEN_REPARSE_POINT and the like
};

// A name in `folder`, opened there, as itself unless `followed` lets the
// reparse point's own filter in; INVALID_HANDLE_VALUE with the last error
// set on failure.
HANDLE open_in(HANDLE folder, const std::wstring& name, const Opening& how, bool followed = false) {
  UNICODE_STRING text{};
  text.Buffer = const_cast<wchar_t*>(name.data());
  text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  text.MaximumLength = text.Length;
  OBJECT_ATTRIBUTES where{};
  InitializeObjectAttributes(&where, &text, OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE file = INVALID_HANDLE_VALUE;
  // What CreateFileW adds: a handle to wait on, and its attributes read.
  const NTSTATUS status = ::NtCreateFile(
      &file, how.access | SYNCHRONIZE | FILE_READ_ATTRIBUTES, &where, &io, nullptr,
      FILE_ATTRIBUTE_NORMAL, how.share, how.disposition,
      how.options | FILE_SYNCHRONOUS_IO_NONALERT | (followed ? 0 : FILE_OPEN_REPARSE_POINT),
      nullptr, 0);
  if (status < 0) {
    ::SetLastError(::RtlNtStatusToDosError(status));
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

bool same_file(HANDLE a, HANDLE b) {
  FILE_ID_INFO first{};
  FILE_ID_INFO second{};
  if (::GetFileInformationByHandleEx(a, FileIdInfo, &first, sizeof first) &&
      ::GetFileInformationByHandleEx(b, FileIdInfo, &second, sizeof second)) {
    return first.VolumeSerialNumber == second.VolumeSerialNumber &&
           std::memcmp(&first.FileId, &second.FileId, sizeof first.FileId) == 0;
  }
  BY_HANDLE_FILE_INFORMATION one{};
  BY_HANDLE_FILE_INFORMATION other{};
  return ::GetFileInformationByHandle(a, &one) && ::GetFileInformationByHandle(b, &other) &&
         one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
         one.nFileIndexHigh == other.nFileIndexHigh && one.nFileIndexLow == other.nFileIndexLow;
}

class HeldFolderFileSystem final : public FileSystem {
 public:
  HeldFolderFileSystem(HANDLE folder, const std::string& folder_path)
      : folder_(folder),
        prefix_(folder_path.ends_with('\\') ? folder_path : folder_path + '\\'),
        real_(real_file_system()) {}

  // Shared as the real file system's opens are.
  FileHandle open_for_reading(const std::string& path) override {
    if (const auto name = name_in_folder(path)) {
      return opened_through({GENERIC_READ, FILE_SHARE_READ, FILE_OPEN,
                             FILE_NON_DIRECTORY_FILE | FILE_SEQUENTIAL_ONLY},
                            *name);
    }
    return real_.open_for_reading(path);
  }
  FileHandle open_existing(const std::string& path) override {
    if (const auto name = name_in_folder(path)) {
      return opened_through({GENERIC_READ | GENERIC_WRITE, 0, FILE_OPEN, FILE_NON_DIRECTORY_FILE},
                            *name);
    }
    return real_.open_existing(path);
  }
  FileHandle open_unfollowed(const std::string& path) override {
    if (const auto name = name_in_folder(path)) {
      return handle_or_error(open_in(
          folder_, *name, {GENERIC_READ, FILE_SHARE_READ, FILE_OPEN, FILE_NON_DIRECTORY_FILE}));
    }
    return real_.open_unfollowed(path);
  }
  FileHandle create_new(const std::string& path, const FileStatus* readable_as) override {
    if (const auto name = name_in_folder(path)) {
      return handle_or_error(open_in(
          folder_, *name, {GENERIC_READ | GENERIC_WRITE, 0, FILE_CREATE, FILE_NON_DIRECTORY_FILE}));
    }
    return real_.create_new(path, readable_as);
  }

  int lock(FileHandle file, LockMode mode) override { return real_.lock(file, mode); }
  long read(FileHandle file, std::span<std::byte> data) override { return real_.read(file, data); }
  long write(FileHandle file, std::span<const std::byte> data) override {
    return real_.write(file, data);
  }
  long read_at(FileHandle file, std::span<std::byte> data, std::int64_t offset) override {
    return real_.read_at(file, data, offset);
  }
  long write_at(FileHandle file, std::span<const std::byte> data, std::int64_t offset) override {
    return real_.write_at(file, data, offset);
  }
  int reserve(FileHandle file, std::int64_t size) override { return real_.reserve(file, size); }
  int close(FileHandle file) override { return real_.close(file); }
  int sync(FileHandle file) override { return real_.sync(file); }
  int start_writeback(FileHandle file, std::int64_t offset, std::int64_t length) override {
    return real_.start_writeback(file, offset, length);
  }
  int sync_folder(const std::string& folder) override { return real_.sync_folder(folder); }
  // By path: Windows lets no one rename the held folder or put a link in
  // its place. Wine does (to a POSIX process); the path then leads where
  // the pass made nothing, and the rename fails.
  int remove(const std::string& path) override { return real_.remove(path); }
  int rename(const std::string& from, const std::string& to) override {
    return real_.rename(from, to);
  }
  int rename_new(const std::string& from, const std::string& to) override {
    return real_.rename_new(from, to);
  }
  bool renames_or_removes_open_files() const override {
    return real_.renames_or_removes_open_files();
  }

  using FileSystem::status;
  int status(const std::string& path, bool follow_links, FileStatus& status) override {
    const auto name = name_in_folder(path);
    if (!name) return real_.status(path, follow_links, status);
    // Looked at as itself: a link in a held folder is not followed.
    const HANDLE file =
        open_in(folder_, *name,
                {FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                 FILE_OPEN, FILE_OPEN_FOR_BACKUP_INTENT});
    if (file == INVALID_HANDLE_VALUE) return last_system_error();
    const int found = real_.status(reinterpret_cast<FileHandle>(file), status);
    ::CloseHandle(file);
    return found;
  }
  int status(FileHandle file, FileStatus& status) override { return real_.status(file, status); }
  int take_permissions(FileHandle file, const FileStatus& model) override {
    return real_.take_permissions(file, model);
  }
  std::string resolve(const std::string& path) override { return real_.resolve(path); }

 private:
  // The name when `path` names a file directly in the held folder.
  std::optional<std::wstring> name_in_folder(const std::string& path) const {
    if (path.size() <= prefix_.size() || !path.starts_with(prefix_) ||
        path.find('\\', prefix_.size()) != std::string::npos) {
      return std::nullopt;
    }
    // A name that is no UTF-8 opens nothing: refused as invalid.
    return exact_wide(std::string_view(path).substr(prefix_.size())).value_or(L"\x01");
  }

  static FileHandle handle_or_error(HANDLE file) {
    return file == INVALID_HANDLE_VALUE ? last_system_error() : reinterpret_cast<FileHandle>(file);
  }

  // Opened as itself first: a link stays one (its status says so, and the
  // pass takes no link), and any other reparse point (a cloud file, a
  // deduplicated one) is opened again as Windows opens it, for its data,
  // while it is still the same file.
  FileHandle opened_through(const Opening& how, const std::wstring& name) const {
    const HANDLE itself = open_in(folder_, name, how);
    if (itself == INVALID_HANDLE_VALUE) return last_system_error();
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandleEx(itself, FileBasicInfo, &basic, sizeof basic)) {
      const int error = last_system_error();
      ::CloseHandle(itself);
      return error;
    }
    const DWORD attributes = basic.FileAttributes;
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
        is_link(attributes, reparse_tag_of(itself, attributes))) {
      return reinterpret_cast<FileHandle>(itself);
    }
    // The first handle is let go of first: it may hold the share mode that
    // the second asks for.
    const HANDLE probe =
        open_in(folder_, name,
                {FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                 FILE_OPEN, 0});
    ::CloseHandle(itself);
    if (probe == INVALID_HANDLE_VALUE) return last_system_error();
    const HANDLE data = open_in(folder_, name, how, true);
    const bool same = data != INVALID_HANDLE_VALUE && same_file(probe, data);
    const int error = data == INVALID_HANDLE_VALUE ? last_system_error() : 0;
    ::CloseHandle(probe);
    if (data == INVALID_HANDLE_VALUE) return error;
    if (!same) {
      ::CloseHandle(data);
      return system_error(ERROR_SHARING_VIOLATION);  // swapped meanwhile
    }
    return reinterpret_cast<FileHandle>(data);
  }

  HANDLE folder_;
  std::string prefix_;  // the held folder's path, ending in '\'
  FileSystem& real_;
};

}  // namespace

HANDLE open_folder_in(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG share) {
  return open_in(folder, name,
                 {access, share, FILE_OPEN, FILE_DIRECTORY_FILE | FILE_OPEN_FOR_BACKUP_INTENT});
}

std::unique_ptr<FileSystem> file_system_in_folder(HANDLE folder, const std::string& folder_path) {
  return std::make_unique<HeldFolderFileSystem>(folder, folder_path);
}

}  // namespace zelvo
