// A POSIX stat as the file-system seam describes a file.
#pragma once

#include <sys/stat.h>

#include "engine/system/file_system.h"

namespace zelvo {

FileStatus file_status_of(const struct stat& st);

}  // namespace zelvo
