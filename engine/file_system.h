// The narrow seam through which the encoding pass reaches the file system.
// Calls return -errno on failure, so tests can wrap the real one and fail
// any single call.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zelvo {

enum class FileKind { regular, directory, symlink, other };

struct FileStatus {
  FileKind kind = FileKind::other;
  mode_t mode = 0;  // permission bits only
  std::int64_t size = 0;
  dev_t device = 0;
  ino_t inode = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing file for reading and writing without blocking on it.
  virtual int open_existing(const std::string& path) = 0;
  // Creates or truncates a file for reading and writing; an owner_only file
  // is readable by its owner alone whatever it was before.
  virtual int create(const std::string& path, bool owner_only) = 0;
  // Reads up to data.size() bytes; 0 at the end of the file.
  virtual long read(int fd, std::span<std::byte> data) = 0;
  // Writes all of data unless an error stops it; gives the count written.
  virtual long write(int fd, std::span<const std::byte> data) = 0;
  virtual int close(int fd) = 0;
  virtual int sync(int fd) = 0;
  virtual int sync_folder(const std::string& folder) = 0;
  virtual int remove(const std::string& path) = 0;
  // Replaces `to` in one step when it exists.
  virtual int rename(const std::string& from, const std::string& to) = 0;

  virtual std::optional<FileStatus> status(const std::string& path, bool follow_links) = 0;
  virtual std::optional<FileStatus> status(int fd) = 0;
  virtual int set_mode(const std::string& path, mode_t mode) = 0;
  // The path with every link resolved; empty when that fails.
  virtual std::string resolve(const std::string& path) = 0;
};

// The process-wide POSIX implementation.
FileSystem& real_file_system();

}  // namespace zelvo
