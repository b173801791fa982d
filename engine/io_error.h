// The failure of a file operation of the encoding pass: a code and the
// message that its cause selects.
#pragma once

#include <stdexcept>
#include <string>

namespace zelvo {

class IoError : public std::runtime_error {
 public:
  // A code of the message table: "File not found", "Disk full", ... or
  // "I/O error N" for any other.
  explicit IoError(int code);
  IoError(int code, const std::string& message);
  int code() const noexcept { return code_; }

  // The failure a POSIX errno stands for. A cause the table names gets the
  // table's code and message; any other keeps its errno as the code and
  // says so with the system's own words, "I/O error 5: Input/output error",
  // so that no two causes share a message.
  static IoError from_errno(int error_number, bool folder_missing = false);

 private:
  int code_;
};

// The table's message for a code.
std::string io_error_message(int code);

// Maps a POSIX errno to the pass's error code. ENOENT means a missing file
// (2) unless the folder it should be in is missing too (3); an errno the
// table has no cause for stays as it is.
int io_error_code(int error_number, bool folder_missing = false);

// A file held by another pass: the code other programs of this kind give
// for a file that another program holds.
inline constexpr int kFileInUse = 32;

}  // namespace zelvo
