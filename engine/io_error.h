// The failure of a file operation of the encoding pass: a code and the
// message that its cause selects.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace zelvo {

// What the pass was doing when it failed, for a front that names the file
// and the cause in its own words (the window shows the message alone).
enum class IoStep {
  unknown,
  open_source,    // the source could not be opened
  create_output,  // the output could not be created (or an existing one opened)
  read,
  write,
  replace,      // the complete output could not take its place
  not_regular,  // a folder, FIFO or device where a file was wanted
  in_use,       // another pass holds the file
  not_owner,    // in place on another user's file
  gone,         // the output's every name went while it was written
  source_gone,  // in place, the source was removed while it was read
  folder_sync,  // the file is replaced, but its folder could not be synced

  lock,             // the lock failed for another reason than another pass holding it
  held_by_other,    // another program keeps the file from being opened (a lease, a share mode)
  source_changed,   // the source grew or shrank while it was read
  source_replaced,  // in place, the source's name came to name another file meanwhile
  recheck_source,   // in place, the source's name could not be looked up again at the end
};

class IoError : public std::runtime_error {
 public:
  // A code of the message table: "File not found", "Disk full", ... or
  // "I/O error N" for any other.
  explicit IoError(int code);
  IoError(int code, const std::string& message);
  int code() const noexcept { return code_; }

  // The file it is about (the destination's name, not the temporary one),
  // the system error (0 when none), and the step.
  const std::string& path() const noexcept { return path_; }
  int cause() const noexcept { return cause_; }
  IoStep step() const noexcept { return step_; }
  IoError& about(std::string path, IoStep step, int cause = 0) {
    path_ = std::move(path);
    step_ = step;
    cause_ = cause;
    return *this;
  }
  // Where a complete output was kept when it could not take its place.
  const std::string& kept() const noexcept { return kept_; }
  IoError& keeping(std::string path) {
    kept_ = std::move(path);
    return *this;
  }

  // The failure a system error (engine/system/system_error.h) stands for.
  // A cause the table names gets the table's code and message; any other
  // gets the Windows code of the same failure (31, a general failure,
  // where Windows has none) and the system's own words, "I/O error 1117:
  // Input/output error", so that no two causes share a message and no
  // number means what the table says.
  static IoError from_system_error(int error, bool folder_missing = false);

 private:
  int code_;
  std::string path_;
  std::string kept_;
  int cause_ = 0;
  IoStep step_ = IoStep::unknown;
};

// The table's message for a code.
std::string io_error_message(int code);

// Maps a system error to the pass's error code. ENOENT means a missing
// file (2) unless the folder it should be in is missing too (3); a cause
// the table does not name gets its Windows code, as above.
int io_error_code(int error, bool folder_missing = false);

// A file held by another pass: the code other programs of this kind give
// for a file that another program holds.
inline constexpr int kFileInUse = 32;

}  // namespace zelvo
