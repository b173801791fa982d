#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "engine/file_system.h"

namespace zelvo {
namespace {

int result(int value) {
  return value < 0 ? -errno : value;
}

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
  return status;
}

class PosixFileSystem final : public FileSystem {
 public:
  int open_existing(const std::string& path) override {
    // O_NONBLOCK keeps a FIFO or a device from hanging the open; it changes
    // nothing for regular files.
    return result(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  }

  int create(const std::string& path, bool owner_only) override {
    const mode_t mode = owner_only ? S_IRUSR | S_IWUSR : 0666;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return -errno;
    // A truncated file keeps its old mode, which may be wider.
    if (owner_only && ::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
      const int error = errno;
      ::close(fd);
      return -error;
    }
    return fd;
  }

  long read(int fd, std::span<std::byte> data) override {
    ssize_t n;
    do {
      n = ::read(fd, data.data(), data.size());
    } while (n < 0 && errno == EINTR);
    return n < 0 ? -errno : n;
  }

  long write(int fd, std::span<const std::byte> data) override {
    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return -errno;
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
  }

  int close(int fd) override { return result(::close(fd)); }
  int sync(int fd) override { return result(::fsync(fd)); }

  int sync_folder(const std::string& folder) override {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -errno;
    const int synced = result(::fsync(fd));
    ::close(fd);
    return synced;
  }

  int remove(const std::string& path) override { return result(::unlink(path.c_str())); }

  int rename(const std::string& from, const std::string& to) override {
    return result(::rename(from.c_str(), to.c_str()));
  }

  std::optional<FileStatus> status(const std::string& path, bool follow_links) override {
    struct stat st {};
    const int rc = follow_links ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (rc != 0) return std::nullopt;
    return to_status(st);
  }

  std::optional<FileStatus> status(int fd) override {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return to_status(st);
  }

  int set_mode(const std::string& path, mode_t mode) override {
    return result(::chmod(path.c_str(), mode));
  }

  std::string resolve(const std::string& path) override {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                               &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
  }
};

}  // namespace

FileSystem& real_file_system() {
  static PosixFileSystem instance;
  return instance;
}

}  // namespace zelvo
