// How a complete output takes the name of the file it replaces on
// Windows, through the few system calls it makes, so that tests can stand
// in for each of them where wine cannot show what Windows does.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace zelvo {

// Each call gives 0 or the Windows error code that stopped it.
struct ReplacementCalls {
  // ReplaceFileW: `replacement` takes the place of `replaced` and keeps
  // what Windows keeps of a file (its creation time, short name, object
  // ID, DACL, encryption, compression and named streams).
  std::function<DWORD(const std::wstring& replaced, const std::wstring& replacement)> replace;
  // MoveFileExW with `flags`.
  std::function<DWORD(const std::wstring& from, const std::wstring& to, DWORD flags)> move;
  // GetFileAttributesW (INVALID_FILE_ATTRIBUTES when there is no file)
  // and SetFileAttributesW.
  std::function<DWORD(const std::wstring& path)> attributes;
  std::function<DWORD(const std::wstring& path, DWORD attributes)> set_attributes;
  // The path `path` resolves to, every link on the way followed, in the
  // form of an absolute path; empty when the system cannot tell.
  std::function<std::wstring(const std::wstring& path)> final_path;
  // The absolute form of the path as it is given, no link followed.
  std::function<std::wstring(const std::wstring& path)> absolute;
  // FlushFileBuffers on the folder, opened for it (write access, backup
  // semantics): the open's error or the flush's.
  std::function<DWORD(const std::wstring& folder)> flush_folder;
  // DeleteFileW.
  std::function<DWORD(const std::wstring& path)> remove;
  // Sleeps between tries.
  std::function<void(DWORD milliseconds)> wait;
};

// The real calls.
const ReplacementCalls& system_replacement_calls();

// How often a call that another program's brief open refuses is tried in
// all, waiting 25 ms times the number of tries so far before each again.
inline constexpr int kReplacementTries = 10;

// Puts `from` in the place of `to`: the file `to` names stays the user's
// file, keeping what Windows keeps with ReplaceFileW, where the file
// system can; a link at `to` (or on the way to it) is replaced as a name,
// as a plain rename does, and what it points to stays. 0 or a Windows
// error code.
DWORD replace_file(const ReplacementCalls& calls, const std::wstring& from, const std::wstring& to);

// Puts `from` at `to` only while nothing stands there.
DWORD move_to_free_name(const ReplacementCalls& calls, const std::wstring& from,
                        const std::wstring& to);

// Makes a replacement in `folder` durable, as fsync of a folder does on
// Linux: neither ReplaceFileW nor a rename waits for the disk. A file
// system that flushes no folder (FAT, a share), or a folder the user may
// add to but not open for writing, has nothing more to give: 0.
DWORD sync_folder(const ReplacementCalls& calls, const std::wstring& folder);

// Removes the file, lifting its read-only attribute where that refuses it.
DWORD remove_file(const ReplacementCalls& calls, const std::wstring& path);

}  // namespace zelvo
