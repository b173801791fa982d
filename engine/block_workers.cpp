#include "engine/block_workers.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <limits>
#include <mutex>
#include <span>
#include <thread>

#include "engine/block_size.h"
#include "engine/io_error.h"
#include "engine/seam_failure.h"
#include "engine/secrets.h"
#include "engine/system/threads.h"
#include "engine/xor_kernel.h"

namespace zelvo {
namespace {

constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();
// How often the host looks at what is written: turns are told within this,
// at a wake-up a millisecond instead of one a block.
constexpr auto kHostLooks = std::chrono::milliseconds(1);
// 8 MiB: large enough for the disk to take in long runs.
constexpr std::uint64_t kWritebackBlocks = 64;

std::int64_t offset_of(std::uint64_t block) {
  return static_cast<std::int64_t>(block * kBlockSize);
}

// What one worker has done; written by it alone, read by the host.
struct Worker {
  std::atomic<std::uint64_t> written{0};         // its own blocks, all of them in order
  std::atomic<std::uint64_t> last_block{kNone};  // its block that read nothing
  std::uint64_t data_blocks_end = 0;             // past its last block that carried data
  std::exception_ptr failure;                    // read once it has ended
  std::uint64_t failed_block = kNone;
};

struct Work {
  FileSystem& fs;
  const BlockFiles& files;
  const KeyStream& key;
  const DayClock& clock;
  std::array<Worker, 2> workers{};
  // No block from here on is begun: the lowest failed block, or 0 once the
  // host stops the work. Blocks below a failure still are, so that the
  // first failure in block order is the one that ends the pass.
  std::atomic<std::uint64_t> stop_at{kNone};
  std::atomic<int> running{2};
  // The host sleeps on this between looks at the written prefix; a worker
  // wakes it only as it ends, so that no block costs a wake-up.
  std::mutex ending{};
  std::condition_variable ended{};
  // Set by worker 0 before it counts block 0 written.
  double first_block_duration = 0;

  void stop_from(std::uint64_t block) {
    std::uint64_t now = stop_at.load();
    while (block < now && !stop_at.compare_exchange_weak(now, block)) {
    }
  }
  void worker_ended() {
    const std::lock_guard lock(ending);
    running.fetch_sub(1, std::memory_order_release);
    ended.notify_one();
  }
  // The count of blocks, from block 0, that are all written.
  std::uint64_t written_prefix() const {
    return std::min(2 * workers[0].written.load(std::memory_order_acquire),
                    2 * workers[1].written.load(std::memory_order_acquire) + 1);
  }
  bool is_last(std::uint64_t block) const {
    return workers[block % 2].last_block.load(std::memory_order_acquire) == block;
  }
};

// Reads the block whole (a short read is continued; fewer bytes only at
// the end of the file) and encodes it; gives its length.
std::size_t fill(Work& work, std::uint64_t block, std::span<std::byte> buffer) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const long n = work.fs.read_at(work.files.input, buffer.subspan(filled),
                                   offset_of(block) + static_cast<std::int64_t>(filled));
    if (n < 0) fail(work.fs, n, work.files.input_path, IoStep::read);
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  work.key.apply_at(buffer.first(filled), static_cast<std::uint64_t>(offset_of(block)));
  return filled;
}

void write(Work& work, std::uint64_t block, std::span<const std::byte> data) {
  const long written = work.fs.write_at(work.files.output, data, offset_of(block));
  if (written < 0) fail(work.fs, written, work.files.output_path, IoStep::write);
  // A short write that names no error is a full disk all the same.
  if (written != static_cast<long>(data.size())) {
    throw IoError(101).about(work.files.output_path, IoStep::write, ENOSPC);
  }
}

// One worker's share: blocks first, first + 2, ... until the one that
// reads nothing, a failure, or a stop. Block 0 is timed from just before
// its read to just after its write.
void take_blocks(Work& work, std::uint64_t first, std::span<std::byte> buffer) {
  Worker& me = work.workers[first];
  for (std::uint64_t block = first; block < work.stop_at.load(std::memory_order_relaxed);
       block += 2) {
    std::size_t length = 0;
    try {
      const double start = block == 0 ? work.clock() : 0;
      length = fill(work, block, buffer);
      write(work, block, buffer.first(length));
      if (block == 0) work.first_block_duration = work.clock() - start;
    } catch (...) {
      me.failure = std::current_exception();
      me.failed_block = block;
      work.stop_from(block);
      break;
    }
    if (length == 0) {
      me.last_block.store(block, std::memory_order_release);
    } else {
      me.data_blocks_end = block + 1;
    }
    me.written.fetch_add(1, std::memory_order_release);
    if (length == 0) break;
  }
  work.worker_ended();
}

// The two workers' threads: stopped and joined on every way out.
class Workers {
 public:
  Workers(Work& work, std::span<std::byte> block0, std::span<std::byte> block1) : work_(work) {
    try {
      for (std::size_t i = 0; i < 2; ++i) {
        threads_[i] = std::thread([&work, i, buffer = i == 0 ? block0 : block1] {
          name_this_thread(kPassThreadName);
          take_blocks(work, i, buffer);
          wipe_stack();
        });
      }
    } catch (...) {
      join();  // the one already started, if the second could not be
      throw;
    }
  }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;
  ~Workers() { join(); }
  void join() {
    work_.stop_from(0);  // changes nothing once both have ended by themselves
    for (std::thread& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
  }

 private:
  Work& work_;
  std::array<std::thread, 2> threads_;
};

}  // namespace

void encode_alternating(FileSystem& fs, const BlockFiles& files, std::string_view key,
                        const DayClock& clock, const std::function<void(const Turn&)>& turn) {
  const KeyStream key_stream(key);
  WipedBuffer block0(kBlockSize);
  WipedBuffer block1(kBlockSize);
  Work work{fs, files, key_stream, clock};
  std::uint64_t reported = 0;
  bool completed = false;
  {
    Workers workers(work, block0.span(), block1.span());
    // The host's turns, in block order, as the written prefix grows; it
    // looks again each millisecond, or at once when a worker ends.
    for (bool ended = false; !ended && !completed;) {
      ended = work.running.load(std::memory_order_acquire) == 0;
      for (const std::uint64_t written = work.written_prefix(); reported < written && !completed;
           ++reported) {
        completed = work.is_last(reported);
        // Writeback of each stretch once it is whole; its failure, if any,
        // is reported by the final sync.
        if (files.synced_at_the_end && (reported + 1) % kWritebackBlocks == 0) {
          fs.start_writeback(files.output, offset_of(reported + 1 - kWritebackBlocks),
                             static_cast<std::int64_t>(kWritebackBlocks * kBlockSize));
        }
        turn({completed, work.first_block_duration});
      }
      if (!ended && !completed) {
        std::unique_lock lock(work.ending);
        work.ended.wait_for(lock, kHostLooks, [&] {
          return work.running.load(std::memory_order_acquire) == 0 ||
                 work.written_prefix() > reported;
        });
      }
    }
    workers.join();
  }
  if (completed) {
    // A source that grew under the pass, past the end one worker met, would
    // leave the output with a gap: not what was read.
    const std::uint64_t end =
        std::max(work.workers[0].data_blocks_end, work.workers[1].data_blocks_end);
    if (end > reported) throw IoError(kFileInUse).about(files.input_path, IoStep::source_changed);
    return;
  }
  // The first failure in block order is the pass's.
  const Worker& failed = work.workers[0].failed_block < work.workers[1].failed_block
                             ? work.workers[0]
                             : work.workers[1];
  if (failed.failure) std::rethrow_exception(failed.failure);
}

}  // namespace zelvo
