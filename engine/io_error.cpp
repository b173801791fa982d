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

}  // namespace

IoError::IoError(int code) : IoError(code, io_error_message(code)) {}

IoError::IoError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}

IoError IoError::from_errno(int error_number, bool folder_missing) {
  if (const auto code = mapped_code(error_number, folder_missing)) return IoError(*code);
  return IoError(error_number, "I/O error " + std::to_string(error_number) + ": " +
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
  return mapped_code(error_number, folder_missing).value_or(error_number);
}

}  // namespace zelvo
