/*
 * Hands blocks between a filling and a writing thread by two running counters under one mutex.
 * Each side works on its block with the mutex released, then advances its counter to pass it on;
 * asking again before that gives the same block.
 */
#include "engine/block_ring.h"

#include <new>

#include "engine/secrets.h"

namespace zelvo {
namespace {

// Page-aligned, so that the kernel copies whole pages in and out.
constexpr std::size_t kPageSize = 4096;

}  // namespace

void BlockRing::AlignedDelete::operator()(std::byte* bytes) const {
  wipe(std::span(bytes, size));
  ::operator delete[](bytes, std::align_val_t{kPageSize});
}

BlockRing::BlockRing(std::size_t slots, std::size_t block_size)
    : memory_(new (std::align_val_t{kPageSize}) std::byte[slots * block_size],
              AlignedDelete{slots * block_size}),
      blocks_(slots) {
  for (std::size_t i = 0; i < slots; ++i) {
    blocks_[i].buffer = {memory_.get() + i * block_size, block_size};
  }
}

Block* BlockRing::empty_block() {
  std::unique_lock lock(mutex_);
  // The difference is the number of full blocks. With 4 slots, 6 filled and 2 written, it waits;
  // the next write_done() frees slot 2, which is 6 % 4.
  changed_.wait(lock, [&] { return stopped_ || filled_ - written_ < blocks_.size(); });
  return stopped_ ? nullptr : &blocks_[filled_ % blocks_.size()];
}

void BlockRing::fill_done() {
  {
    const std::lock_guard lock(mutex_);
    ++filled_;
  }
  changed_.notify_all();
}

Block* BlockRing::full_block() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stopped_ || filled_ > written_; });
  // A stop wins even over full blocks not yet written.
  return stopped_ ? nullptr : &blocks_[written_ % blocks_.size()];
}

void BlockRing::write_done() {
  {
    const std::lock_guard lock(mutex_);
    ++written_;
  }
  changed_.notify_all();
}

void BlockRing::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
}

}  // namespace zelvo
