// The files a pass opens: each owned until it is closed, on every path,
// and held with a lock while the pass uses it; the source opened so.
#pragma once

#include <string>
#include <utility>

#include "engine/io_error.h"
#include "engine/seam_failure.h"
#include "engine/system/file_system.h"

namespace zelvo {

// An open file that is closed on every path; close() reports, the
// destructor (reached only when something already failed) does not.
class File {
 public:
  File(FileSystem& fs, FileHandle handle, std::string path)
      : fs_(&fs), handle_(handle), path_(std::move(path)) {}
  File(File&& other) noexcept
      : fs_(other.fs_), handle_(std::exchange(other.handle_, -1)), path_(std::move(other.path_)) {}
  File& operator=(File&& other) noexcept {
    if (this != &other) {
      release();
      fs_ = other.fs_;
      handle_ = std::exchange(other.handle_, -1);
      path_ = std::move(other.path_);
    }
    return *this;
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { release(); }
  FileHandle handle() const { return handle_; }
  const std::string& path() const { return path_; }
  void close() { checked(*fs_, fs_->close(std::exchange(handle_, -1)), path_); }

 private:
  void release() {
    if (handle_ >= 0) fs_->close(std::exchange(handle_, -1));
  }

  FileSystem* fs_;
  FileHandle handle_;
  std::string path_;
};

// An open file's status; a failure is the step's, with the system's reason.
FileStatus status_of(FileSystem& fs, const File& file, IoStep step);

// Refuses a name that holds a NUL byte ("Invalid filename"), before any
// file is touched: the system would take the name as ending there, and so
// reach another file (the source itself, for its temporary name).
void check_name(const std::string& path, IoStep step);

// Opens the source for reading; a folder, FIFO or device is refused
// before it is opened (by what `looked_up` says of its name, when the
// caller has just looked). The source is only ever read: its mode never
// changes, and a file the user may read but not write is encoded too.
File open_source(FileSystem& fs, const std::string& path, FileStatus& status,
                 const FileStatus* looked_up = nullptr);

// A pass holds every file it reads with a shared lock and every file it
// writes or replaces with an exclusive one, for as long as it uses it, so
// that a second pass on the same file stops at once instead of reading a
// half-written file or writing through the first.
void hold_lock(FileSystem& fs, const File& file, LockMode mode);

}  // namespace zelvo
