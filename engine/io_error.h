// The failure of a file operation of the encoding pass: a code and the
// message that the code selects.
#pragma once

#include <stdexcept>
#include <string>

namespace zelvo {

class IoError : public std::runtime_error {
 public:
  explicit IoError(int code);
  int code() const noexcept { return code_; }

 private:
  int code_;
};

// "File not found", "Disk full", ... or "I/O error N" for any other code.
std::string io_error_message(int code);

// Maps a POSIX errno to the pass's error code. ENOENT means a missing file
// (2) unless the folder it should be in is missing too (3).
int io_error_code(int error_number, bool folder_missing = false);

}  // namespace zelvo
