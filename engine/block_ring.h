// A small ring of page-aligned blocks between the thread that reads and
// encodes and the thread that writes: blocks go round in order, and each
// side waits only when the ring is empty or full.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace zelvo {

struct Block {
  std::span<std::byte> buffer;   // one block's room
  std::size_t length = 0;        // bytes it holds; 0 for the end of the file
  long error = 0;                // the read's -errno, when it failed
  std::exception_ptr exception;  // anything else the reading side threw
};

class BlockRing {
 public:
  BlockRing(std::size_t slots, std::size_t block_size);
  BlockRing(const BlockRing&) = delete;
  BlockRing& operator=(const BlockRing&) = delete;

  // Reading side: the next empty block, waiting while all are full;
  // nullptr once the ring is stopped.
  Block* empty_block();
  void fill_done();
  // Writing side: the next full block, waiting while none is; nullptr once
  // the ring is stopped.
  Block* full_block();
  void write_done();
  // Wakes both sides for good.
  void stop();

 private:
  // Wipes the blocks as it frees them: encoded zeros are the key itself.
  struct AlignedDelete {
    std::size_t size;
    void operator()(std::byte* bytes) const;
  };

  std::unique_ptr<std::byte[], AlignedDelete> memory_;
  std::vector<Block> blocks_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t filled_ = 0;   // blocks handed to the writing side, counted from the start
  std::size_t written_ = 0;  // blocks handed back
  bool stopped_ = false;
};

}  // namespace zelvo
