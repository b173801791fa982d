/*
 * Checks, opens and locks the files of a pass, turning failed calls into an IoError with path and
 * step.
 */
#include "engine/pass_file.h"

#include <cerrno>
#include <optional>

namespace zelvo {

FileStatus status_of(FileSystem& fs, const File& file, IoStep step) {
  FileStatus status;
  checked(fs, fs.status(file.handle(), status), file.path(), step);
  return status;
}

void check_name(const std::string& path, IoStep step) {
  if (path.find('\0') != std::string::npos) throw IoError(3).about(path, step);
}

File open_source(FileSystem& fs, const std::string& path, FileStatus& status,
                 const FileStatus* looked_up) {
  check_name(path, IoStep::open_source);
  // An empty status does not stop here: the open below fails or succeeds by itself and gives the
  // reason.
  const auto named = looked_up ? std::optional(*looked_up) : fs.status(path, true);
  if (named && named->kind != FileKind::regular) {
    throw IoError(5).about(path, IoStep::not_regular);
  }
  File input(fs, checked(fs, fs.open_for_reading(path), path, IoStep::open_source), path);
  status = status_of(fs, input, IoStep::open_source);
  // Asked again of the open file, since the name may have come to mean another one after the
  // lookup.
  if (status.kind != FileKind::regular) throw IoError(5).about(path, IoStep::not_regular);
  return input;
}

void hold_lock(FileSystem& fs, const File& file, LockMode mode) {
  const int locked = fs.lock(file.handle(), mode);
  // Tested before the general failure, so that a held file gives kFileInUse and in_use, not lock.
  if (locked == -EWOULDBLOCK) throw IoError(kFileInUse).about(file.path(), IoStep::in_use);
  // A file system that has no locks is worked unlocked.
  if (locked < 0 && locked != -EOPNOTSUPP) fail(fs, locked, file.path(), IoStep::lock);
}

}  // namespace zelvo
