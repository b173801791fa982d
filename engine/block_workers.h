// Two workers on alternating blocks: block i is read, encoded and written
// by worker i mod 2, each on a thread of its own, so that each block stays
// on one core from the read to the write. Neither waits for the other:
// each writes its block at its offset as soon as it is encoded. The
// calling thread hosts the pass: it sleeps until blocks are written and is
// told of each once it and every block before it are.
#pragma once

#include <functional>
#include <string_view>

#include "engine/block_loop.h"
#include "engine/day_clock.h"
#include "engine/system/file_system.h"

namespace zelvo {

// The block loop over two workers; the same contract as encode_blocks.
void encode_alternating(FileSystem& fs, const BlockFiles& files, std::string_view key,
                        const DayClock& clock, const std::function<void(const Turn&)>& turn);

}  // namespace zelvo
