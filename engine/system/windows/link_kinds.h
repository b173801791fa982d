// Which reparse points are links. Windows marks many files as reparse
// points: a cloud file not yet downloaded, a deduplicated file, an app's
// execution alias. Only a symbolic link and a mount point (a junction)
// lead elsewhere; every other one is the file or folder it looks like.
#pragma once

#include <windows.h>

namespace zelvo {

inline bool is_link(DWORD attributes, DWORD reparse_tag) {
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  // No tag at all is no reparse point Windows makes: wine lists a POSIX
  // link to a folder so.
  return reparse_tag == IO_REPARSE_TAG_SYMLINK || reparse_tag == IO_REPARSE_TAG_MOUNT_POINT ||
         reparse_tag == 0;
}

// A folder that the walk goes into: a folder, and no link.
inline bool is_plain_folder(DWORD attributes, DWORD reparse_tag) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) && !is_link(attributes, reparse_tag);
}

// The reparse point's tag of an open file; 0 for one that is none.
inline DWORD reparse_tag_of(HANDLE file, DWORD attributes) {
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return 0;
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!::GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag)) {
    return IO_REPARSE_TAG_SYMLINK;  // unknown: taken for a link, the safe side
  }
  return tag.ReparseTag;
}

}  // namespace zelvo
