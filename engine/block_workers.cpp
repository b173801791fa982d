#include "engine/block_workers.h"

#include <pthread.h>

#include <cerrno>
#include <exception>
#include <limits>
#include <span>
#include <thread>

#include "engine/encoding_pass.h"
#include "engine/io_error.h"
#include "engine/pass_files.h"
#include "engine/secrets.h"
#include "engine/xor_kernel.h"

namespace zelvo {
namespace {

// A block is written in tens of microseconds: a short spin (some tens of
// microseconds of pauses, checked every few) usually sees the turn come
// without the cost of sleeping and being woken.
constexpr int kSpins = 128;
constexpr int kPausesPerSpin = 8;
// 8 MiB: large enough for the disk to take in long runs.
constexpr std::uint64_t kWritebackBlocks = 64;

void pause() {
#if defined(__x86_64__) || defined(__i386__)
  for (int i = 0; i < kPausesPerSpin; ++i) __builtin_ia32_pause();
#endif
}

struct Work {
  FileSystem& fs;
  const BlockFiles& files;
  const KeyStream& key;
  TurnOrder turns{};
  // Set by the worker whose block ended the work, before it lets the
  // other one see that: read once both are joined.
  std::exception_ptr failure{};
  // The block that read nothing: the last turn (read by the host's turns
  // while the other worker runs, so atomic).
  std::atomic<std::uint64_t> last_block{std::numeric_limits<std::uint64_t>::max()};
};

std::int64_t offset_of(std::uint64_t block) {
  return static_cast<std::int64_t>(block * kBlockSize);
}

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
  // Writeback of each stretch as it is complete; its failure, if any, is
  // reported by the final sync.
  if (work.files.synced_at_the_end && (block + 1) % kWritebackBlocks == 0) {
    const std::uint64_t first = block + 1 - kWritebackBlocks;
    work.fs.start_writeback(work.files.output, offset_of(first),
                            static_cast<std::int64_t>(kWritebackBlocks * kBlockSize));
  }
}

// One worker's share: blocks first, first + 2, ... until the end, a
// failure, or a stop.
void take_turns(Work& work, std::uint64_t first, std::span<std::byte> buffer,
                const std::function<void(std::uint64_t)>& advanced = {}) {
  for (std::uint64_t block = first;; block += 2) {
    std::size_t length = 0;
    std::exception_ptr error;
    try {
      length = fill(work, block, buffer);
    } catch (...) {
      error = std::current_exception();
    }
    if (!work.turns.wait_for(block, advanced)) return;  // a lower block ended the work
    if (!error) {
      try {
        write(work, block, buffer.first(length));
      } catch (...) {
        error = std::current_exception();
      }
    }
    if (error) {
      work.failure = error;
      work.turns.stop();
      return;
    }
    if (length == 0) {
      work.last_block = block;
      work.turns.written_last();
      return;
    }
    work.turns.written();
  }
}

// Worker 1's thread: stopped and joined on every way out.
class SecondWorker {
 public:
  SecondWorker(Work& work, std::span<std::byte> buffer)
      : work_(work), thread_([&work, buffer] {
          ::pthread_setname_np(::pthread_self(), kPassThreadName);  // as top and gdb show it
          take_turns(work, 1, buffer);
        }) {}
  SecondWorker(const SecondWorker&) = delete;
  SecondWorker& operator=(const SecondWorker&) = delete;
  ~SecondWorker() { join(); }
  void join() {
    if (!thread_.joinable()) return;
    work_.turns.stop();  // a no-op once it has ended the work itself
    thread_.join();
  }

 private:
  Work& work_;
  std::thread thread_;
};

}  // namespace

bool TurnOrder::wait_for(std::uint64_t block, const std::function<void(std::uint64_t)>& advanced) {
  std::uint64_t seen = std::numeric_limits<std::uint64_t>::max();
  for (int spins = 0;; ++spins) {
    const std::uint64_t state = state_.load();
    if (advanced && state != seen) advanced(state & ~kStopped);
    seen = state;
    if (state & kStopped) return false;
    if ((state & ~kStopped) >= block) return true;
    if (spins < kSpins) {
      pause();
    } else {
      state_.wait(state);
    }
  }
}

void TurnOrder::written() {
  state_.fetch_add(1);
  state_.notify_all();
}

void TurnOrder::written_last() {
  state_.fetch_add(1 | kStopped);
  state_.notify_all();
}

void TurnOrder::stop() {
  state_.fetch_or(kStopped);
  state_.notify_all();
}

void encode_alternating(FileSystem& fs, const BlockFiles& files, std::string_view key,
                        const std::function<void(bool last)>& turn) {
  const KeyStream key_stream(key);
  // One block for each worker.
  WipedBuffer worker0_block(kBlockSize);
  WipedBuffer worker1_block(kBlockSize);
  Work work{fs, files, key_stream};
  // The host's turns are taken here, in block order, as blocks are written.
  std::uint64_t turns_taken = 0;
  const auto take_host_turns = [&](std::uint64_t written) {
    for (; turns_taken < written; ++turns_taken) turn(turns_taken == work.last_block);
  };
  SecondWorker second(work, worker1_block.span());
  take_turns(work, 0, worker0_block.span(), take_host_turns);
  second.join();
  take_host_turns(work.turns.count());
  if (work.failure) std::rethrow_exception(work.failure);
}

}  // namespace zelvo
