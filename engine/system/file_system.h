// The narrow seam through which the encoding pass reaches the file system,
// in the pass's own terms; each system's side translates them into its
// calls. Calls return a negative system error (system_error.h) on failure,
// so tests can wrap the real one and fail any single call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace zelvo {

// An open file as the system knows it (a descriptor, a handle's value):
// never negative, and only ever handed back to the seam that gave it.
using FileHandle = std::intptr_t;

enum class FileKind { regular, directory, symlink, other };
enum class LockMode { shared, exclusive };

struct FileStatus {
  FileKind kind = FileKind::other;
  // What the file lets others do, as its system keeps it: the permission
  // bits on POSIX, the attributes (read-only, hidden, ...) on Windows.
  std::uint32_t permissions = 0;
  // Kept from being written whoever asks: no write bit for its owner on
  // POSIX (root may write it all the same), the read-only attribute on
  // Windows.
  bool read_only = false;
  std::int64_t size = 0;
  std::uint64_t device = 0;      // the file system, or the volume's serial
  std::uint64_t inode = 0;       // the file on it
  std::uint64_t inode_high = 0;  // the rest of a 128-bit file id (Windows)
  std::uint64_t links = 0;       // 0 once every name of the file is gone
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  // A file this user may replace by one of its own that keeps the owner:
  // the user's own, or any file when the user may give files away.
  bool owner_kept = true;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Every open below is non-blocking: a FIFO or a device cannot hang it.
  // Opens a file for reading alone.
  virtual FileHandle open_for_reading(const std::string& path) = 0;
  // Opens an existing file for reading and writing.
  virtual FileHandle open_existing(const std::string& path) = 0;
  // Opens a file for reading as the name itself has it, never what a link
  // there points to: a link fails (ELOOP) where the system cannot open one
  // as itself, and is opened as a link (its status says so) where it can.
  virtual FileHandle open_unfollowed(const std::string& path) = 0;
  // Creates a new file, never through a link standing at its name: fails
  // with EEXIST when the name is taken. Readable by the user alone, or,
  // with `readable_as`, by no more than can read that file.
  virtual FileHandle create_new(const std::string& path, const FileStatus* readable_as) = 0;
  // A lock held until the file is closed; EWOULDBLOCK at once when another
  // open file holds one that excludes it; EOPNOTSUPP where the file
  // system has no locks.
  virtual int lock(FileHandle file, LockMode mode) = 0;
  // Reads up to data.size() bytes; 0 at the end of the file.
  virtual long read(FileHandle file, std::span<std::byte> data) = 0;
  // Writes all of data unless an error stops it; gives the count written.
  virtual long write(FileHandle file, std::span<const std::byte> data) = 0;
  // The same at an offset, leaving the file position alone.
  virtual long read_at(FileHandle file, std::span<std::byte> data, std::int64_t offset) = 0;
  virtual long write_at(FileHandle file, std::span<const std::byte> data, std::int64_t offset) = 0;
  // Reserves room for `size` bytes without changing the file's size;
  // EOPNOTSUPP where the file system cannot.
  virtual int reserve(FileHandle file, std::int64_t size) = 0;
  virtual int close(FileHandle file) = 0;
  // Keeps what was written on the disk.
  virtual int sync(FileHandle file) = 0;
  // Starts writing the range to the disk, without waiting for it.
  virtual int start_writeback(FileHandle file, std::int64_t offset, std::int64_t length) = 0;
  virtual int sync_folder(const std::string& folder) = 0;
  virtual int remove(const std::string& path) = 0;
  // Puts `from` in the place of `to` in one step when `to` exists.
  virtual int rename(const std::string& from, const std::string& to) = 0;
  // Takes `to` only while nothing stands there, in one step: EEXIST else.
  virtual int rename_new(const std::string& from, const std::string& to) = 0;
  // Whether a file still open may be renamed, or renamed over. Where not
  // (Windows, wine), the pass lets go of the files it holds just before.
  virtual bool renames_or_removes_open_files() const = 0;

  // Fills `status` for the file a path names, or for an open file; 0, or a
  // system error.
  virtual int status(const std::string& path, bool follow_links, FileStatus& status) = 0;
  virtual int status(FileHandle file, FileStatus& status) = 0;
  // The same for a path, empty on any failure, where why does not matter.
  std::optional<FileStatus> status(const std::string& path, bool follow_links) {
    FileStatus found;
    if (status(path, follow_links, found) < 0) return std::nullopt;
    return found;
  }
  // Gives the file the owner and permissions of `model`, so far as the
  // user may; a refused owner leaves the file the user's own.
  virtual int take_permissions(FileHandle file, const FileStatus& model) = 0;
  // The path with every link resolved; empty when that fails.
  virtual std::string resolve(const std::string& path) = 0;
};

// The process-wide implementation of the system the program runs on.
FileSystem& real_file_system();

}  // namespace zelvo
