#include <fcntl.h>
#include <linux/falloc.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <memory>

#include "engine/system/file_system.h"
#include "engine/system/posix/file_status.h"
#include "engine/system/posix/held_folder.h"
#include "engine/system/posix/retried.h"

namespace zelvo {
namespace {

// A call that the kernel or the file system cannot do at all, said in
// any of the ways it has for that call, is EOPNOTSUPP: the one way shared
// code tests.
int unsupported_folded(int result, std::initializer_list<int> variants) {
  for (const int variant : variants) {
    if (result == -variant) return -EOPNOTSUPP;
  }
  return result;
}

// A path as the *at calls take it: a folder's descriptor and a name in it.
struct Place {
  int folder;
  const char* name;
};

// Every call goes through the *at form: from the working folder for most
// paths, or from one folder held open, so that its own names are reached
// through it whatever has been renamed or swapped for a link above it.
class PosixFileSystem final : public FileSystem {
 public:
  PosixFileSystem() = default;
  PosixFileSystem(int folder, std::string folder_path)
      : folder_(folder), prefix_(folder_path.ends_with('/') ? folder_path : folder_path + '/') {}
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;
  ~PosixFileSystem() override {
    if (folder_ != AT_FDCWD) ::close(folder_);
  }

  FileHandle open_for_reading(const std::string& path) override {
    return open_file(path, O_RDONLY);
  }
  FileHandle open_existing(const std::string& path) override { return open_file(path, O_RDWR); }
  FileHandle open_unfollowed(const std::string& path) override {
    return open_file(path, O_RDONLY | O_NOFOLLOW);
  }
  // The mode is narrowed by the umask too, as cp gives.
  FileHandle create_new(const std::string& path, const FileStatus* readable_as) override {
    const mode_t mode = readable_as ? readable_as->permissions & 0777 : S_IRUSR | S_IWUSR;
    return open_file(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
  }

  int lock(FileHandle fd, LockMode mode) override {
    const int kind = mode == LockMode::exclusive ? LOCK_EX : LOCK_SH;
    // NFS without its lock service refuses every lock (ENOLCK).
    return unsupported_folded(retried([&] { return ::flock(fd, kind | LOCK_NB); }),
                              {ENOLCK, ENOSYS});
  }

  long read(FileHandle fd, std::span<std::byte> data) override {
    return retried([&] { return ::read(fd, data.data(), data.size()); });
  }

  long write(FileHandle fd, std::span<const std::byte> data) override {
    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t n =
          retried([&] { return ::write(fd, data.data() + done, data.size() - done); });
      if (n < 0) return n;
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
  }

  long read_at(FileHandle fd, std::span<std::byte> data, std::int64_t offset) override {
    return retried([&] { return ::pread(fd, data.data(), data.size(), offset); });
  }

  long write_at(FileHandle fd, std::span<const std::byte> data, std::int64_t offset) override {
    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = retried([&] {
        return ::pwrite(fd, data.data() + done, data.size() - done,
                        offset + static_cast<std::int64_t>(done));
      });
      if (n < 0) return n;
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
  }

  int reserve(FileHandle fd, std::int64_t size) override {
    if (size <= 0) return 0;
    // A kernel without the call (ENOSYS), a file system without the mode
    // (EINVAL).
    return unsupported_folded(
        retried([&] { return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size); }), {ENOSYS, EINVAL});
  }

  int close(FileHandle fd) override {
    // Linux releases the descriptor even when close is interrupted, so it
    // is never closed twice.
    const int closed = ::close(fd);
    return closed < 0 && errno != EINTR ? -errno : 0;
  }
  int sync(FileHandle fd) override {
    return retried([&] { return ::fsync(fd); });
  }

  int start_writeback(FileHandle fd, std::int64_t offset, std::int64_t length) override {
    return retried([&] { return ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE); });
  }

  int sync_folder(const std::string& folder) override {
    const bool held =
        folder_ != AT_FDCWD && (folder.ends_with('/') ? folder : folder + '/') == prefix_;
    const int fd = retried([&] {
      return held ? ::openat(folder_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                  : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    });
    if (fd < 0) return fd;
    const int synced = retried([&] { return ::fsync(fd); });
    ::close(fd);
    return synced;
  }

  int remove(const std::string& path) override {
    const Place at = place(path);
    return retried([&] { return ::unlinkat(at.folder, at.name, 0); });
  }

  int rename(const std::string& from, const std::string& to) override {
    const Place old_place = place(from);
    const Place new_place = place(to);
    return retried([&] {
      return ::renameat(old_place.folder, old_place.name, new_place.folder, new_place.name);
    });
  }

  bool renames_or_removes_open_files() const override { return true; }

  int rename_new(const std::string& from, const std::string& to) override {
    const Place old_place = place(from);
    const Place new_place = place(to);
    const int renamed = retried([&] {
      return ::renameat2(old_place.folder, old_place.name, new_place.folder, new_place.name,
                         RENAME_NOREPLACE);
    });
    if (renamed != -EINVAL && renamed != -ENOSYS) return renamed;
    // A file system without it: a hard link, which fails on a taken name
    // as well, then the old name goes.
    const int linked = retried([&] {
      return ::linkat(old_place.folder, old_place.name, new_place.folder, new_place.name, 0);
    });
    if (linked < 0) return linked;
    return retried([&] { return ::unlinkat(old_place.folder, old_place.name, 0); });
  }

  using FileSystem::status;
  int status(const std::string& path, bool follow_links, FileStatus& status) override {
    struct stat st {};
    const Place at = place(path);
    const int flags = follow_links ? 0 : AT_SYMLINK_NOFOLLOW;
    const int found = retried([&] { return ::fstatat(at.folder, at.name, &st, flags); });
    if (found < 0) return found;
    status = file_status_of(st);
    return 0;
  }

  int status(FileHandle fd, FileStatus& status) override {
    struct stat st {};
    const int found = retried([&] { return ::fstat(fd, &st); });
    if (found < 0) return found;
    status = file_status_of(st);
    return 0;
  }

  // The owner and group first where that is permitted (an ordinary user
  // may change the group alone, and a refusal leaves the file the user's
  // own), then the mode: a change of owner clears the set-id bits.
  int take_permissions(FileHandle fd, const FileStatus& model) override {
    if (retried([&] { return ::fchown(fd, model.owner, model.group); }) < 0) {
      retried([&] { return ::fchown(fd, static_cast<uid_t>(-1), model.group); });
    }
    return retried([&] { return ::fchmod(fd, model.permissions); });
  }

  std::string resolve(const std::string& path) override {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                               &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
  }

 private:
  // A name directly in the held folder is reached through it; every other
  // path as it is written.
  Place place(const std::string& path) const {
    if (folder_ != AT_FDCWD && path.size() > prefix_.size() && path.starts_with(prefix_) &&
        path.find('/', prefix_.size()) == std::string::npos) {
      return {folder_, path.c_str() + prefix_.size()};
    }
    return {AT_FDCWD, path.c_str()};
  }

  FileHandle open_file(const std::string& path, int flags, mode_t mode = 0) const {
    // O_NONBLOCK keeps a FIFO or a device from hanging the open; it changes
    // nothing for regular files. In a held folder no link is followed.
    const Place at = place(path);
    if (at.folder != AT_FDCWD) flags |= O_NOFOLLOW;
    return retried(
        [&] { return ::openat(at.folder, at.name, flags | O_NONBLOCK | O_CLOEXEC, mode); });
  }

  int folder_ = AT_FDCWD;
  std::string prefix_;  // the held folder's path, ending in '/'
};

}  // namespace

FileStatus file_status_of(const struct stat& st) {
  FileStatus status;
  if (S_ISREG(st.st_mode)) {
    status.kind = FileKind::regular;
  } else if (S_ISDIR(st.st_mode)) {
    status.kind = FileKind::directory;
  } else if (S_ISLNK(st.st_mode)) {
    status.kind = FileKind::symlink;
  }
  status.permissions = st.st_mode & 07777;
  status.read_only = (st.st_mode & S_IWUSR) == 0;
  status.size = st.st_size;
  status.device = st.st_dev;
  status.inode = st.st_ino;
  status.links = st.st_nlink;
  status.owner = st.st_uid;
  status.group = st.st_gid;
  const uid_t user = ::geteuid();
  status.owner_kept = user == 0 || st.st_uid == user;
  return status;
}

FileSystem& real_file_system() {
  static PosixFileSystem instance;
  return instance;
}

std::unique_ptr<FileSystem> file_system_in_folder(int folder, const std::string& folder_path) {
  return std::make_unique<PosixFileSystem>(folder, folder_path);
}

}  // namespace zelvo
