// The encoding of a stream (a pipe, standard input to standard output):
// the same bytes as the pass over a file, with no file to replace and
// nothing to report along the way.
#pragma once

#include <atomic>
#include <string_view>

#include "engine/system/file_system.h"

namespace zelvo {

// Reads `in` to its end and writes every byte XOR the repeating key to
// `out`. Failures throw IoError; a set `interrupted` flag throws
// PassInterrupted before the next block, or as soon as it is set while the
// pass waits for input or for room to write.
// The names say which side an error is about.
void encode_stream(FileHandle in, FileHandle out, std::string_view key,
                   const std::atomic<bool>* interrupted = nullptr,
                   std::string_view in_name = "standard input",
                   std::string_view out_name = "standard output");

}  // namespace zelvo
