// Where a script's password comes from: a file or a descriptor, opened as
// the system opens them.
#pragma once

#include <atomic>
#include <string>

#include "engine/system/file_system.h"

namespace zelvo::cli {

// Opens the file for reading without waiting, so that a FIFO without a
// writer is waited for in the read, where a stop ends the wait; a negative
// system error when it cannot be opened. A stop asked for meanwhile
// throws PassInterrupted.
FileHandle open_password_file(const std::string& path, const std::atomic<bool>& interrupted);
void close_password_file(FileHandle file);

// The stream of a descriptor number given on the command line.
FileHandle descriptor_stream(int descriptor);

}  // namespace zelvo::cli
