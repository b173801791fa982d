/*
 * Turns system errors into the code and message an IoError carries. from_system_error first maps
 * the errno to a code, which then selects either a fixed text or one composed with the system's
 * words.
 */
#include "engine/io_error.h"

#include <cerrno>

#include "engine/system/system_error.h"

namespace zelvo {

IoError::IoError(int code) : IoError(code, io_error_message(code)) {}

IoError::IoError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}

IoError IoError::from_system_error(int error, bool folder_missing) {
  const int code = io_error_code(error, folder_missing);
  // The "I/O error" prefix is how a code without a fixed text is recognised, so no named case in
  // io_error_message may begin with it.
  if (!io_error_message(code).starts_with("I/O error")) return IoError(code);
  return IoError(code, "I/O error " + std::to_string(code) + ": " + system_error_words(error));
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

int io_error_code(int error, bool folder_missing) {
  return error == ENOENT && folder_missing ? 3 : windows_error_code(error);
}

}  // namespace zelvo
