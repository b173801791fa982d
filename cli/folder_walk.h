// The walk of -r: every regular file below a folder, in name order, never
// through a link. Each folder is held open while it is worked and
// everything in it is reached through that, so that a folder or a file
// swapped for a link during the walk leads nowhere outside the tree (on
// Windows, held folders cannot be renamed or replaced at all).
#pragma once

#include <functional>
#include <string>

#include "engine/system/file_system.h"

namespace zelvo::cli {

struct WalkVisitor {
  // A regular file, named `path`; `fs` reaches it through its held folder.
  std::function<void(FileSystem& fs, const std::string& path, const FileStatus& status)> file;
  // A folder that could not be listed, or an entry that could not be looked
  // at: the walk goes on with the rest.
  std::function<void(const std::string& path, int error)> failed;
  // Asked before each entry: true ends the walk there.
  std::function<bool()> stopped;
};

// False when `stopped` ended it before its end.
bool walk_folder(const std::string& folder, const WalkVisitor& visit);

}  // namespace zelvo::cli
