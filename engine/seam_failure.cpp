#include "engine/seam_failure.h"

#include <cerrno>

#include "paths/path_text.h"

namespace zelvo {

std::string folder_of(const std::string& path) {
  std::string folder = Klasor_Yolu(path);
  if (folder.empty()) return ".";
  const bool root = folder.size() == 1 || folder.ends_with(std::string(":") + kSeparator);
  if (!root) folder.pop_back();
  return folder;
}

void fail(FileSystem& fs, std::intptr_t result, const std::string& path, IoStep step) {
  const int error = static_cast<int>(-result);
  // Where the system refuses to open a file that another program holds: a
  // lease on Linux, a share mode on Windows (where a pass is one of them).
  if (error == EWOULDBLOCK) throw IoError(kFileInUse).about(path, IoStep::held_by_other, error);
  bool folder_missing = false;
  if (error == ENOENT) {
    const auto folder = fs.status(folder_of(path), true);
    folder_missing = !folder || folder->kind != FileKind::directory;
  }
  throw IoError::from_system_error(error, folder_missing).about(path, step, error);
}

}  // namespace zelvo
