// Two workers on alternating blocks: block i is read, encoded and written
// by worker i mod 2 (the calling thread is worker 0), so that each block
// stays on one core from the read to the write. Writes go in block order:
// the output grows as a prefix, never with holes.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/block_pipeline.h"
#include "engine/file_system.h"

namespace zelvo {

// Whose turn it is to write: the count of blocks written so far, and
// whether the work has stopped (the end, a failure, or the host's stop).
class TurnOrder {
 public:
  // Waits until every block below `block` is written (true) or the work
  // has stopped (false); `advanced`, when given, is told each count seen.
  bool wait_for(std::uint64_t block, const std::function<void(std::uint64_t)>& advanced = {});
  // The block was written: the next may go.
  void written();
  // The last block (the one that read nothing) was written: nothing more.
  void written_last();
  void stop();
  std::uint64_t count() const { return state_.load() & ~kStopped; }

 private:
  static constexpr std::uint64_t kStopped = std::uint64_t{1} << 63;
  std::atomic<std::uint64_t> state_{0};
};

// The block loop over two workers; the same contract as encode_blocks.
void encode_alternating(FileSystem& fs, const BlockFiles& files, std::string_view key,
                        const std::function<void(bool last)>& turn);

}  // namespace zelvo
