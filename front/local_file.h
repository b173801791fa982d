// The local file that a name, a URL or a command-line argument names, as
// the name's own bytes: what the file dialog, a drop and a file manager's
// launch give. Names are bytes on Linux (shown as UTF-8) and UTF-8 carried
// for UTF-16 on Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/system/file_system.h"

namespace zelvo {

// A name as a window shows it: UTF-8, each byte that starts no valid
// sequence shown as U+FFFD, as the toolkits decode file names.
std::string shown_name(std::string_view bytes);

// The path of a file of this machine that a URL names (scheme file in any
// case, no host or "localhost" in any case, an absolute path), its
// percent-escapes decoded to the name's bytes, so that a name that is not
// UTF-8 stays the file's name. Nothing for any other URL, and nothing for
// a name holding NUL (%00): no system call could take it, and cut at the
// NUL it would name another file. A name rebuilt from its text is found
// again as named_by_its_text() finds it.
std::optional<std::string> local_file_path(std::string_view url, FileSystem& files);

// A FILE argument: a path, taken from the working folder when relative,
// or a file: URL as file managers give one (Exec=... %U). An existing file
// of that name wins over the URL reading. Nothing for a URL that names no
// local file. A name rebuilt from its text is found again, as below.
std::optional<std::string> given_file_path(std::string_view argument, FileSystem& files);

// A program that knows names only as text (the file dialog, a file
// manager) gives back a name whose bytes are not UTF-8 with U+FFFD in
// place of each such byte, so that it names no file: when `path` names
// nothing, the file is found again in its folder as the one name there
// that shows as the same text. Two names that show alike: neither is
// guessed, and `path` is given back.
std::string named_by_its_text(const std::string& path, FileSystem& files);

// Whether `path` names a folder (through a link too).
bool names_folder(const std::string& path, FileSystem& files);

// The codes of the pass's error table that the window raises itself for
// a name refused where it enters: a name no file can have ("Invalid
// filename"), and a folder given as the source ("File access denied", as
// the pass says of one).
inline constexpr int kInvalidFilename = 3;
inline constexpr int kFolderRefused = 5;

}  // namespace zelvo
