#include <cerrno>
#include <cstring>

#include "engine/system/system_error.h"

namespace zelvo {

// errno is the vocabulary itself here; glibc's words, in the locale's
// language.
std::string system_error_words(int error) {
  return std::strerror(error);
}

// The table's codes are Windows codes, so a cause the table does not name
// is shown with the Windows code of the same failure, never with a number
// that the table gives another meaning.
int windows_error_code(int error) {
  switch (error) {
    case ENOENT:
      return 2;  // 3 when its folder is missing too: the pass looks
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
      return 120;  // ERROR_CALL_NOT_IMPLEMENTED, as the Windows side has it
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

}  // namespace zelvo
