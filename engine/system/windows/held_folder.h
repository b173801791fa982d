// The file system seen from a folder held open, for a walk that must not
// be led out of its tree.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "engine/system/file_system.h"

namespace zelvo {

// Opens `name` in the held folder `folder` itself (NtCreateFile with the
// folder as its root), never by a path that a link put in the folder's
// place since would lead elsewhere: a folder for the walk, with the access
// and share mode given. A link or a junction is opened as itself.
HANDLE open_folder_in(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG share);

// `folder` stays the caller's, open while this is used. A path naming a
// file directly in it, `folder_path` + "\" + name, is opened and looked at
// through the handle, so that a folder swapped for a link midway is never
// followed out of the tree; it is renamed and removed by its path, which
// then names nothing the pass made. Other paths as real_file_system()
// reaches them.
std::unique_ptr<FileSystem> file_system_in_folder(HANDLE folder, const std::string& folder_path);

}  // namespace zelvo
