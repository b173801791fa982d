#include "cli/folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "engine/system/posix/file_status.h"
#include "engine/system/posix/held_folder.h"
#include "engine/system/posix/retried.h"

namespace zelvo::cli {
namespace {

std::string joined(const std::string& folder, const char* name) {
  return folder.ends_with('/') ? folder + name : folder + '/' + name;
}

// The folder's names, sorted so that a run is the same each time; empty
// with `error` set when it cannot be listed.
std::vector<std::string> names_in(int folder, int& error) {
  std::vector<std::string> names;
  const int listed =
      retried([&] { return ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (listed < 0) {
    error = errno;
    return names;
  }
  const auto close_listing = [](DIR* listing) { ::closedir(listing); };
  const std::unique_ptr<DIR, decltype(close_listing)> entries(::fdopendir(listed), close_listing);
  if (!entries) {
    error = errno;
    ::close(listed);
    return names;
  }
  errno = 0;
  while (const dirent* entry = ::readdir(entries.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
    errno = 0;
  }
  error = errno;
  std::ranges::sort(names);
  return names;
}

// `folder` is the open folder named `path`, owned by the walk of it.
bool walk_held(int folder, const std::string& path, const WalkVisitor& visit) {
  const std::unique_ptr<FileSystem> fs = file_system_in_folder(folder, path);
  int error = 0;
  const std::vector<std::string> names = names_in(folder, error);
  if (error != 0) visit.failed(path, error);
  for (const std::string& name : names) {
    if (visit.stopped()) return false;
    const std::string entry = joined(path, name.c_str());
    struct stat st {};
    if (retried([&] { return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW); }) < 0) {
      visit.failed(entry, errno);
    } else if (S_ISREG(st.st_mode)) {
      visit.file(*fs, entry, file_status_of(st));
    } else if (S_ISDIR(st.st_mode)) {
      const int inner = retried([&] {
        return ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      });
      if (inner >= 0) {
        if (!walk_held(inner, entry, visit)) return false;
      } else if (errno != ELOOP && errno != ENOTDIR) {
        // Swapped for a link or a file since it was looked at: skipped as
        // the links are; any other failure is told.
        visit.failed(entry, errno);
      }
    }
  }
  return true;
}

}  // namespace

bool walk_folder(const std::string& folder, const WalkVisitor& visit) {
  // The folder named by the user is taken as named, through a link too.
  const int held =
      retried([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (held < 0) {
    visit.failed(folder, errno);
    return true;
  }
  return walk_held(held, folder, visit);
}

}  // namespace zelvo::cli
