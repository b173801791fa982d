#include "engine/system/system_error.h"

#include <windows.h>

#include <cerrno>
#include <string>

#include "engine/system/windows/wide_names.h"
#include "engine/system/windows/windows_error.h"

namespace zelvo {
namespace {

// The failures the pass itself tells apart get their portable names;
// every other code is carried as it is.
int portable(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:  // the pass looks whether the folder is there
      return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EWOULDBLOCK;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
      return EOPNOTSUPP;
    case ERROR_CALL_NOT_IMPLEMENTED:
      return ENOSYS;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_NOT_ENOUGH_QUOTA:
      return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_OPERATION_ABORTED:
      return EINTR;
    default:
      return 0;
  }
}

}  // namespace

int system_error(DWORD code) {
  const int named = portable(code);
  return -(named != 0 ? named : kSystemCodeBase + static_cast<int>(code));
}

int unsupported_folded(DWORD code) {
  switch (code) {
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
    case ERROR_CALL_NOT_IMPLEMENTED:
      return -EOPNOTSUPP;
    default:
      return system_error(code);
  }
}

namespace {

// The Windows code whose words say what a portable name says.
DWORD words_code(int error) {
  switch (error) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
      return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EFBIG:
      return ERROR_DISK_FULL;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    default:
      return static_cast<DWORD>(windows_error_code(error));
  }
}

}  // namespace

// Windows' own words, in the user's language.
std::string system_error_words(int error) {
  const DWORD code =
      system_code(error) ? static_cast<DWORD>(system_code(error)) : words_code(error);
  wchar_t* words = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&words), 0, nullptr);
  std::wstring text = length != 0 ? std::wstring(words, length) : std::wstring();
  ::LocalFree(words);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                           text.back() == L'.')) {
    text.pop_back();
  }
  return text.empty() ? "error " + std::to_string(code) : narrow(text);
}

// The table's vocabulary is Windows' own: a code carried as it is stays
// itself, and each portable name goes back to the code it stood for.
int windows_error_code(int error) {
  if (const int code = system_code(error)) {
    switch (code) {
      case ERROR_INVALID_NAME:
      case ERROR_DIRECTORY:
      case ERROR_BAD_PATHNAME:
        return 3;
      case ERROR_WRITE_PROTECT:
        return 5;
      // Semaphore failures whose numbers the table gives a meaning of its
      // own: a general failure, told in their own words.
      case ERROR_TOO_MANY_SEMAPHORES:
      case ERROR_EXCL_SEM_ALREADY_OWNED:
      case ERROR_SEM_USER_LIMIT:
        return ERROR_GEN_FAILURE;
      default:
        return code;
    }
  }
  switch (error) {
    case ENOENT:
      return 2;
    case ENAMETOOLONG:
    case ENOTDIR:
      return 3;
    case EMFILE:
      return 4;
    case EACCES:
      return 5;
    case ENOSPC:
    case EFBIG:
      return 101;
    case EEXIST:
      return ERROR_FILE_EXISTS;
    case EWOULDBLOCK:
      return ERROR_SHARING_VIOLATION;
    case EOPNOTSUPP:
      return ERROR_NOT_SUPPORTED;
    case ENOSYS:
      return ERROR_CALL_NOT_IMPLEMENTED;
    case EPIPE:
      return ERROR_BROKEN_PIPE;
    case EINTR:
      return ERROR_OPERATION_ABORTED;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case EIO:
      return ERROR_IO_DEVICE;
    case ELOOP:
      return ERROR_CANT_RESOLVE_FILENAME;
    default:
      return ERROR_GEN_FAILURE;
  }
}

}  // namespace zelvo
