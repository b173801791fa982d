// The narrow seam through which the encoding pass reaches the file system.
// Calls return -errno on failure, so tests can wrap the real one and fail
// any single call.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace zelvo {

enum class FileKind { regular, directory, symlink, other };
enum class LockMode { shared, exclusive };

struct FileStatus {
  FileKind kind = FileKind::other;
  mode_t mode = 0;  // permission bits only
  std::int64_t size = 0;
  dev_t device = 0;
  ino_t inode = 0;
  nlink_t links = 0;  // 0 once every name of the file is gone
  uid_t owner = 0;
  gid_t group = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Every open below is non-blocking: a FIFO or a device cannot hang it.
  // Opens a file for reading alone.
  virtual int open_for_reading(const std::string& path) = 0;
  // Opens an existing file for reading and writing.
  virtual int open_existing(const std::string& path) = 0;
  // Creates a new file with the mode (narrowed by the umask); fails with
  // -EEXIST when the name is taken, by a link too, which it never follows.
  virtual int create_new(const std::string& path, mode_t mode) = 0;
  // An advisory lock, held until the file is closed; -EWOULDBLOCK at once
  // when another open file holds one that excludes it.
  virtual int lock(int fd, LockMode mode) = 0;
  // Reads up to data.size() bytes; 0 at the end of the file.
  virtual long read(int fd, std::span<std::byte> data) = 0;
  // Writes all of data unless an error stops it; gives the count written.
  virtual long write(int fd, std::span<const std::byte> data) = 0;
  // The same at an offset, leaving the file position alone.
  virtual long read_at(int fd, std::span<std::byte> data, std::int64_t offset) = 0;
  virtual long write_at(int fd, std::span<const std::byte> data, std::int64_t offset) = 0;
  // Reserves room for `size` bytes without changing the file's size.
  virtual int reserve(int fd, std::int64_t size) = 0;
  virtual int close(int fd) = 0;
  virtual int sync(int fd) = 0;
  // Starts writing the range to the disk, without waiting for it.
  virtual int start_writeback(int fd, std::int64_t offset, std::int64_t length) = 0;
  virtual int sync_folder(const std::string& folder) = 0;
  virtual int remove(const std::string& path) = 0;
  // Replaces `to` in one step when it exists.
  virtual int rename(const std::string& from, const std::string& to) = 0;
  // Takes `to` only while nothing stands there, in one step: -EEXIST else.
  virtual int rename_new(const std::string& from, const std::string& to) = 0;

  virtual std::optional<FileStatus> status(const std::string& path, bool follow_links) = 0;
  // Fills `status` for an open file; 0, or -errno.
  virtual int status(int fd, FileStatus& status) = 0;
  virtual int set_mode(int fd, mode_t mode) = 0;
  // uid_t(-1) or gid_t(-1) leaves that one as it is.
  virtual int set_owner(int fd, uid_t owner, gid_t group) = 0;
  // The path with every link resolved; empty when that fails.
  virtual std::string resolve(const std::string& path) = 0;
};

// The process-wide POSIX implementation.
FileSystem& real_file_system();

// The same, seen from a folder held open (the descriptor is taken over and
// closed with it): a path naming a file directly in that folder,
// `folder_path` + "/" + name, is reached through the descriptor and opened
// without following a link, so that a folder or a file swapped for a link
// midway is never followed out of the tree. Other paths as above.
std::unique_ptr<FileSystem> file_system_in_folder(int folder, const std::string& folder_path);

}  // namespace zelvo
