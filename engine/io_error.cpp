#include "engine/io_error.h"

#include <cerrno>

namespace zelvo {

IoError::IoError(int code) : std::runtime_error(io_error_message(code)), code_(code) {}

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
      return error_number;
  }
}

}  // namespace zelvo
