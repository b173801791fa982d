// What the command line says to a person (messages, help, the progress
// line) on standard output or standard error: a console shows it as its
// characters, whatever its code page; a file or a pipe gets UTF-8 bytes,
// lines ended as the system ends them.
#pragma once

#include <string_view>

#include "engine/system/file_system.h"

namespace zelvo::cli {

// Writes all of `text`: 0, or the negative system error of the write that
// failed. No stop ends it.
int write_text(FileHandle stream, std::string_view text);

}  // namespace zelvo::cli
