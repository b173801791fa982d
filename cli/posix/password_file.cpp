/*
 * Opens password files as plain descriptors; a FileHandle carries either that number or a negated
 * errno.
 */
#include "cli/password_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "engine/system/pass_interrupted.h"

namespace zelvo::cli {

FileHandle open_password_file(const std::string& path, const std::atomic<bool>& interrupted) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR && !interrupted.load());
  // Only a failed open throws: a descriptor already obtained is returned despite a stop, so it is
  // not leaked.
  if (fd < 0 && interrupted.load()) throw PassInterrupted();
  return fd < 0 ? -errno : fd;
}

void close_password_file(FileHandle file) {
  ::close(static_cast<int>(file));
}

FileHandle descriptor_stream(int descriptor) {
  return descriptor;
}

}  // namespace zelvo::cli
