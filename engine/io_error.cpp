#include "engine/io_error.h"

#include <cerrno>
#include <optional>
#include <system_error>

namespace zelvo {
namespace {

std::optional<int> mapped_code(int error_number, bool folder_missing) {
  switch (error_number) {
    case ENOENT:
      return folder_missing ? 3 : 2;
    case ENOTDIR:
    case ENAMETOOLONG:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return 5;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 101;
    default:
      return std::nullopt;
  }
}

// The table's codes are Windows codes, so a cause the table does not name
// is shown with the Windows code of the same failure, never with a number
// that the table gives another meaning.
int windows_code(int error_number) {
  switch (error_number) {
    case EIO:
      return 1117;  // ERROR_IO_DEVICE
    case EEXIST:
      return 80;  // ERROR_FILE_EXISTS
    case ELOOP:
      return 1921;  // ERROR_CANT_RESOLVE_FILENAME
    case EXDEV:
      return 17;  // ERROR_NOT_SAME_DEVICE
    case ENOTEMPTY:
      return 145;  // ERROR_DIR_NOT_EMPTY
    case EINVAL:
      return 87;  // ERROR_INVALID_PARAMETER
    case ENOMEM:
      return 8;  // ERROR_NOT_ENOUGH_MEMORY
    case EBUSY:
      return 170;  // ERROR_BUSY
    case EBADF:
      return 6;  // ERROR_INVALID_HANDLE
    case EMLINK:
      return 1142;  // ERROR_TOO_MANY_LINKS
    case EOPNOTSUPP:
      return 50;  // ERROR_NOT_SUPPORTED
    case ENOSYS:
      return 1;  // ERROR_INVALID_FUNCTION
    case ENXIO:
    case ENODEV:
      return 55;  // ERROR_DEV_NOT_EXIST
    case EPIPE:
      return 109;  // ERROR_BROKEN_PIPE
    case EINTR:
      return 995;  // ERROR_OPERATION_ABORTED
    case ETIMEDOUT:
      return 1460;  // ERROR_TIMEOUT
    case EOVERFLOW:
      return 534;  // ERROR_ARITHMETIC_OVERFLOW
    case ENETDOWN:
    case ENETUNREACH:
    case EHOSTUNREACH:
      return 1231;  // ERROR_NETWORK_UNREACHABLE
    case ECONNRESET:
    case ESTALE:
      return 64;  // ERROR_NETNAME_DELETED
    default:
      return 31;  // ERROR_GEN_FAILURE: the system's words say which
  }
}

}  // namespace

IoError::IoError(int code) : IoError(code, io_error_message(code)) {}

IoError::IoError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}

IoError IoError::from_errno(int error_number, bool folder_missing) {
  if (const auto code = mapped_code(error_number, folder_missing)) return IoError(*code);
  const int code = windows_code(error_number);
  return IoError(code, "I/O error " + std::to_string(code) + ": " +
                           std::generic_category().message(error_number));
}

std::string io_error_message(int code) {
  switch (code) {
    case 2:
      return "File not found";
    case 3:
      return "Invalid filename";
    case 4:
      return "Too many open files";
    case 5:
      return "File access denied";
    case 100:
      return "Read beyond end of file";
    case 101:
      return "Disk full";
    case 106:
      return "Invalid numeric input";
    default:
      return "I/O error " + std::to_string(code);
  }
}

int io_error_code(int error_number, bool folder_missing) {
  return mapped_code(error_number, folder_missing).value_or(windows_code(error_number));
}

}  // namespace zelvo
