#include "engine/system/windows/file_replacement.h"

namespace zelvo {
namespace {

// A virus scanner, the indexer or a sync client opens a file the moment
// its writer lets go of it, and keeps it for a moment: what that refuses
// is tried again, a little later each time.
bool maybe_brief(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
         error == ERROR_LOCK_VIOLATION || error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

template <typename Call>
DWORD retried(const ReplacementCalls& calls, Call call) {
  DWORD error = call();
  for (int tries = 1; error != 0 && maybe_brief(error) && tries < kReplacementTries; ++tries) {
    calls.wait(25 * static_cast<DWORD>(tries));
    error = call();
  }
  return error;
}

// Runs `call` on `path`; where the read-only attribute is what refuses it,
// runs it again with that attribute cleared, and gives the file its
// attributes back when it still fails.
template <typename Call>
DWORD despite_read_only(const ReplacementCalls& calls, const std::wstring& path, Call call) {
  const DWORD error = call();
  if (error != ERROR_ACCESS_DENIED && error != ERROR_UNABLE_TO_REMOVE_REPLACED) return error;
  const DWORD attributes = calls.attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY) ||
      calls.set_attributes(path, attributes & ~FILE_ATTRIBUTE_READONLY) != 0) {
    return error;
  }
  const DWORD again = call();
  if (again != 0) calls.set_attributes(path, attributes);
  return again;
}

constexpr DWORD kMoveFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;

// The file system has no ReplaceFileW (FAT, some shares), or the file to
// replace is gone: a plain rename does, keeping nothing but the name.
bool replaced_by_rename(DWORD error) {
  return error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
         error == ERROR_INVALID_FUNCTION || error == ERROR_CALL_NOT_IMPLEMENTED ||
         error == ERROR_FILE_NOT_FOUND;
}

// Without the \\?\ prefix: the same path, as a name is compared.
std::wstring plain(const std::wstring& path) {
  if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + path.substr(8);
  if (path.starts_with(L"\\\\?\\")) return path.substr(4);
  return path;
}

bool names_itself(const ReplacementCalls& calls, const std::wstring& path) {
  const std::wstring resolved = plain(calls.final_path(path));
  const std::wstring given = plain(calls.absolute(path));
  return !resolved.empty() &&
         ::CompareStringOrdinal(resolved.data(), static_cast<int>(resolved.size()), given.data(),
                                static_cast<int>(given.size()), TRUE) == CSTR_EQUAL;
}

DWORD replace_once(const ReplacementCalls& calls, const std::wstring& from,
                   const std::wstring& to) {
  const DWORD found = calls.attributes(to);
  // A link (or a junction) is replaced as a name: nothing of it is kept,
  // and what it points to is not touched. ReplaceFileW would reach what
  // it points to: it is used only where the name is the file's own, as
  // its final path says (wine shows a POSIX link as the file itself); a
  // name that cannot be told so is renamed over too.
  if (found != INVALID_FILE_ATTRIBUTES &&
      ((found & FILE_ATTRIBUTE_REPARSE_POINT) || !names_itself(calls, to))) {
    return calls.move(from, to, kMoveFlags);
  }
  const DWORD error = calls.replace(to, from);
  // The replaced file is gone already and the new one still has its own
  // name: it takes the free name.
  if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT || replaced_by_rename(error)) {
    return calls.move(from, to, kMoveFlags);
  }
  return error;
}

std::wstring absolute(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  DWORD length =
      ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length >= full.size()) {
    full.resize(length);
    length =
        ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  if (length == 0 || length >= full.size()) return path;
  full.resize(length);
  return full;
}

// Wine's ReplaceFileW keeps nothing a rename does not, and is no single
// step: it removes the replaced file before it moves the new one in, and
// leaves a file of its own in the folder when the move fails. Under wine a
// rename does it.
bool under_wine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

}  // namespace

const ReplacementCalls& system_replacement_calls() {
  const auto result = [](BOOL done) { return done ? DWORD{0} : ::GetLastError(); };
  static const ReplacementCalls calls{
      [=](const std::wstring& replaced, const std::wstring& replacement) {
        static const bool plain_rename = under_wine();
        if (plain_rename) return DWORD{ERROR_NOT_SUPPORTED};
        // What cannot be merged (an ACL the user may not set, a stream the
        // file system has no room for) does not stop the replacement.
        return result(::ReplaceFileW(
            absolute(replaced).c_str(), absolute(replacement).c_str(), nullptr,
            REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr));
      },
      [=](const std::wstring& from, const std::wstring& to, DWORD flags) {
        return result(::MoveFileExW(from.c_str(), to.c_str(), flags));
      },
      [](const std::wstring& path) { return ::GetFileAttributesW(path.c_str()); },
      [=](const std::wstring& path, DWORD attributes) {
        return result(::SetFileAttributesW(path.c_str(), attributes));
      },
      [](const std::wstring& path) {
        const HANDLE handle =
            ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return std::wstring();
        std::wstring final_path(MAX_PATH, L'\0');
        DWORD length = ::GetFinalPathNameByHandleW(handle, final_path.data(),
                                                   static_cast<DWORD>(final_path.size()), 0);
        if (length >= final_path.size()) {
          final_path.resize(length);
          length = ::GetFinalPathNameByHandleW(handle, final_path.data(),
                                               static_cast<DWORD>(final_path.size()), 0);
        }
        ::CloseHandle(handle);
        if (length == 0 || length >= final_path.size()) return std::wstring();
        final_path.resize(length);
        return final_path;
      },
      [](const std::wstring& path) { return absolute(path); },
      [](const std::wstring& folder) {
        const HANDLE handle = ::CreateFileW(
            folder.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return ::GetLastError();
        const DWORD error = ::FlushFileBuffers(handle) ? 0 : ::GetLastError();
        ::CloseHandle(handle);
        return error;
      },
      [=](const std::wstring& path) { return result(::DeleteFileW(path.c_str())); },
      [](DWORD milliseconds) { ::Sleep(milliseconds); },
  };
  return calls;
}

DWORD replace_file(const ReplacementCalls& calls, const std::wstring& from,
                   const std::wstring& to) {
  // ReplaceFileW opens the new file for writing: the read-only attribute
  // it was given from the file it replaces is given back once it is in
  // place (or, failing that, to it where it is).
  const DWORD given = calls.attributes(from);
  const bool lifted = given != INVALID_FILE_ATTRIBUTES && (given & FILE_ATTRIBUTE_READONLY) &&
                      calls.set_attributes(from, given & ~FILE_ATTRIBUTE_READONLY) == 0;
  const DWORD error = retried(calls, [&] {
    return despite_read_only(calls, to, [&] { return replace_once(calls, from, to); });
  });
  if (lifted) calls.set_attributes(error == 0 ? to : from, given);
  return error;
}

DWORD move_to_free_name(const ReplacementCalls& calls, const std::wstring& from,
                        const std::wstring& to) {
  return retried(calls, [&] { return calls.move(from, to, MOVEFILE_WRITE_THROUGH); });
}

DWORD sync_folder(const ReplacementCalls& calls, const std::wstring& folder) {
  const DWORD error = calls.flush_folder(folder);
  const bool nothing_more = error == ERROR_ACCESS_DENIED || error == ERROR_INVALID_FUNCTION ||
                            error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_PARAMETER;
  return nothing_more ? 0 : error;
}

DWORD remove_file(const ReplacementCalls& calls, const std::wstring& path) {
  return retried(
      calls, [&] { return despite_read_only(calls, path, [&] { return calls.remove(path); }); });
}

}  // namespace zelvo
