/*
 * Carries out file operations with Linux system calls on plain integer descriptors, which the
 * caller owns and closes. Calls that give an int or a count report failure as a negative errno,
 * while the status lookups and resolve give an empty result without the reason. Most calls go
 * through one helper that repeats them after a signal. The class keeps no state of its own, so a
 * single shared instance serves the whole program.
 */
#include <fcntl.h>
#include <linux/falloc.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "engine/file_system.h"

namespace zelvo {
namespace {

// Runs a system call again for as long as a signal interrupts it; gives
// its result, or -errno.
template <typename Call>
auto retried(Call call) -> decltype(call()) {
  decltype(call()) value;
  do {
    value = call();
  } while (value < 0 && errno == EINTR);
  // errno is read before another call can overwrite it: an open that gives -1 with errno ENOENT
  // (2) comes back as -2.
  return value < 0 ? -errno : value;
}

// The mode keeps just the permission, set-ID and sticky bits, so 0100644 becomes 0644. A FIFO,
// socket or device matches no branch and keeps the kind a new FileStatus starts with.
FileStatus to_status(const struct stat& st) {
  FileStatus status;
  if (S_ISREG(st.st_mode)) {
    status.kind = FileKind::regular;
  } else if (S_ISDIR(st.st_mode)) {
    status.kind = FileKind::directory;
  } else if (S_ISLNK(st.st_mode)) {
    status.kind = FileKind::symlink;
  }
  status.mode = st.st_mode & 07777;
  status.size = st.st_size;
  status.device = st.st_dev;
  status.inode = st.st_ino;
  status.links = st.st_nlink;
  status.owner = st.st_uid;
  status.group = st.st_gid;
  return status;
}

int open_file(const std::string& path, int flags, mode_t mode = 0) {
  // O_NONBLOCK keeps a FIFO or a device from hanging the open; it changes
  // nothing for regular files.
  return retried([&] { return ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode); });
}

class PosixFileSystem final : public FileSystem {
 public:
  int open_for_reading(const std::string& path) override { return open_file(path, O_RDONLY); }
  int open_existing(const std::string& path) override { return open_file(path, O_RDWR); }
  int create_new(const std::string& path, mode_t mode) override {
    // O_EXCL makes a taken name fail with -EEXIST, even when it is a dangling link. The umask is
    // taken off the mode.
    return open_file(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
  }

  int lock(int fd, LockMode mode) override {
    const int kind = mode == LockMode::exclusive ? LOCK_EX : LOCK_SH;
    // LOCK_NB turns a conflicting lock into -EWOULDBLOCK instead of a wait. The lock belongs to
    // the open file, not to the process, so a second open of the same file in this process
    // conflicts too.
    return retried([&] { return ::flock(fd, kind | LOCK_NB); });
  }

  // One call may give fewer bytes than asked for; 0 means the end of the file, or an empty span.
  long read(int fd, std::span<std::byte> data) override {
    return retried([&] { return ::read(fd, data.data(), data.size()); });
  }

  long write(int fd, std::span<const std::byte> data) override {
    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t n =
          retried([&] { return ::write(fd, data.data() + done, data.size() - done); });
      // An error after a partial write hides the bytes already written, so the file position may
      // have moved.
      if (n < 0) return n;
      // A write that makes no progress ends the loop rather than spinning; the count returned is
      // then below data.size().
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
  }

  long read_at(int fd, std::span<std::byte> data, std::int64_t offset) override {
    return retried([&] { return ::pread(fd, data.data(), data.size(), offset); });
  }

  long write_at(int fd, std::span<const std::byte> data, std::int64_t offset) override {
    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = retried([&] {
        // The offset moves on with the bytes done: 10 bytes at 100, cut short after 6, continue
        // with 4 at 106.
        return ::pwrite(fd, data.data() + done, data.size() - done,
                        offset + static_cast<std::int64_t>(done));
      });
      if (n < 0) return n;
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
  }

  int reserve(int fd, std::int64_t size) override {
    // fallocate refuses a length of zero or less with EINVAL, so nothing to reserve counts as
    // success. KEEP_SIZE sets blocks aside without changing the size that status reports.
    if (size <= 0) return 0;
    return retried([&] { return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size); });
  }

  int close(int fd) override {
    // Linux releases the descriptor even when close is interrupted, so it
    // is never closed twice.
    const int closed = ::close(fd);
    return closed < 0 && errno != EINTR ? -errno : 0;
  }
  int sync(int fd) override {
    return retried([&] { return ::fsync(fd); });
  }

  int start_writeback(int fd, std::int64_t offset, std::int64_t length) override {
    // Only starts writing dirty pages out, with no wait and no metadata; durability still needs
    // sync.
    return retried([&] { return ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE); });
  }

  // A rename changes the folder's entries, which syncing the file itself need not put on disk.
  int sync_folder(const std::string& folder) override {
    const int fd =
        retried([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) return fd;
    const int synced = retried([&] { return ::fsync(fd); });
    ::close(fd);
    return synced;
  }

  int remove(const std::string& path) override {
    return retried([&] { return ::unlink(path.c_str()); });
  }

  int rename(const std::string& from, const std::string& to) override {
    return retried([&] { return ::rename(from.c_str(), to.c_str()); });
  }

  int rename_new(const std::string& from, const std::string& to) override {
    const int renamed = retried([&] {
      return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    });
    // Just these two errors mean the flag is unsupported; others, such as -EEXIST for a taken
    // name, are final.
    if (renamed != -EINVAL && renamed != -ENOSYS) return renamed;
    // A file system without it: a hard link, which fails on a taken name
    // as well, then the old name goes.
    const int linked = retried([&] { return ::link(from.c_str(), to.c_str()); });
    if (linked < 0) return linked;
    // Until this succeeds the file stands under both names.
    return retried([&] { return ::unlink(from.c_str()); });
  }

  std::optional<FileStatus> status(const std::string& path, bool follow_links) override {
    struct stat st {};
    // lstat describes a link itself, stat what it points to; a dangling link therefore has a
    // status only when links are not followed.
    const int rc = follow_links ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (rc != 0) return std::nullopt;
    return to_status(st);
  }

  std::optional<FileStatus> status(int fd) override {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return to_status(st);
  }

  int set_mode(int fd, mode_t mode) override {
    return retried([&] { return ::fchmod(fd, mode); });
  }

  int set_owner(int fd, uid_t owner, gid_t group) override {
    // Linux can clear the set-ID bits when the owner changes, so a mode that carries them has to
    // be set after this call.
    return retried([&] { return ::fchown(fd, owner, group); });
  }

  std::string resolve(const std::string& path) override {
    // With a null buffer realpath allocates the result by malloc, hence free as the deleter. It
    // needs every part of the path to exist; otherwise the text returned is empty.
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                               &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
  }
};

}  // namespace

FileSystem& real_file_system() {
  // Built on the first call, which the language makes safe even when threads race to it.
  static PosixFileSystem instance;
  return instance;
}

}  // namespace zelvo
