// The file system seen from a folder held open, for a walk that must not
// be led out of its tree.
#pragma once

#include <memory>
#include <string>

#include "engine/system/file_system.h"

namespace zelvo {

// The descriptor is taken over and closed with it: a path naming a file
// directly in that folder, `folder_path` + "/" + name, is reached through
// the descriptor and opened without following a link, so that a folder or
// a file swapped for a link midway is never followed out of the tree.
// Other paths as real_file_system() reaches them.
std::unique_ptr<FileSystem> file_system_in_folder(int folder, const std::string& folder_path);

}  // namespace zelvo
