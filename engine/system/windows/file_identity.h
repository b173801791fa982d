// Which file an open handle is: the volume and the file's id on it. ReFS
// ids are 128 bits, and their low 64 bits (what the older call gives) are
// not unique; FILE_ID_INFO has all of it where the system gives one.
#pragma once

#include <windows.h>

#include <cstring>

#include "engine/system/file_system.h"

namespace zelvo {

inline void take_identity(FileStatus& status, const FILE_ID_INFO* id,
                          const BY_HANDLE_FILE_INFORMATION& info) {
  if (id) {
    status.device = id->VolumeSerialNumber;
    static_assert(sizeof id->FileId.Identifier == 2 * sizeof status.inode);
    std::memcpy(&status.inode, id->FileId.Identifier, sizeof status.inode);
    std::memcpy(&status.inode_high, id->FileId.Identifier + sizeof status.inode,
                sizeof status.inode_high);
  } else {
    status.device = info.dwVolumeSerialNumber;
    status.inode = static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    status.inode_high = 0;
  }
}

// FILE_ID_INFO where the system gives it, the file index elsewhere.
inline void take_identity(FileStatus& status, HANDLE file, const BY_HANDLE_FILE_INFORMATION& info) {
  FILE_ID_INFO id{};
  const bool given = ::GetFileInformationByHandleEx(file, FileIdInfo, &id, sizeof id);
  take_identity(status, given ? &id : nullptr, info);
}

}  // namespace zelvo
