// Pipes, terminals and files handed to the program (standard input and
// output, a descriptor named on the command line), read and written as
// their data comes, a stop that is asked for ending any wait.
#pragma once

#include <atomic>
#include <cstddef>
#include <span>

#include "engine/system/file_system.h"

namespace zelvo {

FileHandle standard_input();
FileHandle standard_output();
FileHandle standard_error();

// A terminal (a console on Windows), where a person types and reads.
bool is_terminal(FileHandle stream);

// Reads up to data.size() bytes, waiting for the first; 0 at the end of
// the input, or a negative system error. A set `interrupted` throws
// PassInterrupted, while the call waits too.
long read_stream(FileHandle stream, std::span<std::byte> data,
                 const std::atomic<bool>* interrupted);

// Writes some of data, waiting for room; the count, or a negative system
// error. `interrupted` as above.
long write_stream(FileHandle stream, std::span<const std::byte> data,
                  const std::atomic<bool>* interrupted);

}  // namespace zelvo
