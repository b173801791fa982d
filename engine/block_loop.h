// The block loop of the pass: read a block, XOR it with the key, write it,
// until a read gives nothing. A file of more than one block, given more
// than one core, is worked by two workers on alternating blocks
// (engine/block_workers.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/day_clock.h"
#include "engine/system/file_system.h"

namespace zelvo {

// The name of the pass's own threads.
inline constexpr char kPassThreadName[] = "zelvo-pass";

struct BlockFiles {
  FileHandle input;
  std::string input_path;  // for the error of a failed read
  FileHandle output;
  std::string output_path;
  // The output is synced at the end (in place): its writeback is started
  // as it goes, so that the final sync waits for the last part only.
  bool synced_at_the_end = false;
};

// What the host is told of each turn.
struct Turn {
  bool last;  // the turn that read nothing: the end of the input
  // Block 0's time from just before its read to just after its write.
  double first_block_duration;
};

// Runs every turn; `turn` is called on this thread, in block order, as
// soon as the turn's block and every one before it are written. The first
// failure in block order ends the loop with its IoError (a short write is
// 101), and so does any exception from `turn`; no thread outlives the call.
// `cores` is how many it may use, 0 for as many as the process may run on.
void encode_blocks(FileSystem& fs, const BlockFiles& files, std::string_view key, std::int64_t size,
                   int cores, const DayClock& clock, const std::function<void(const Turn&)>& turn);

}  // namespace zelvo
