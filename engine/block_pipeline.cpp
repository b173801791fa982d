#include "engine/block_pipeline.h"

#include <pthread.h>

#include <thread>

#include "engine/block_ring.h"
#include "engine/encoding_pass.h"
#include "engine/io_error.h"
#include "engine/pass_files.h"
#include "engine/xor_kernel.h"

namespace zelvo {
namespace {

// Enough to keep both sides busy when one of them stalls for a moment.
constexpr std::size_t kSlots = 4;

// Fills the block with the next bytes of the input, encoded.
void read_block(FileSystem& fs, int input, KeyStream& key, Block& block) {
  block.exception = nullptr;
  block.error = 0;
  block.length = 0;
  try {
    const long read = fs.read(input, block.buffer);
    if (read < 0) {
      block.error = read;
      return;
    }
    block.length = static_cast<std::size_t>(read);
    key.apply(block.buffer.first(block.length));
  } catch (...) {
    block.exception = std::current_exception();
  }
}

// True when the block was the last one (the end of the input).
bool write_block(FileSystem& fs, const BlockFiles& files, const Block& block) {
  if (block.exception) std::rethrow_exception(block.exception);
  if (block.error < 0) fail(fs, block.error, files.input_path);
  const long written = fs.write(files.output, block.buffer.first(block.length));
  if (written < 0) fail(fs, written, files.output_path);
  // A short write that names no error is a full disk all the same.
  if (written != static_cast<long>(block.length)) throw IoError(101);
  return block.length == 0;
}

// The reading side's thread: stopped and joined on every way out.
class ReadAhead {
 public:
  ReadAhead(FileSystem& fs, int input, KeyStream& key, BlockRing& ring)
      : ring_(ring), thread_([&fs, input, &key, &ring] {
          ::pthread_setname_np(::pthread_self(), kPassThreadName);  // as top and gdb show it
          while (Block* block = ring.empty_block()) {
            read_block(fs, input, key, *block);
            const bool last = block->length == 0;
            ring.fill_done();
            if (last) return;  // the end, or a failure: nothing more to read
          }
        }) {}
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;
  ~ReadAhead() {
    ring_.stop();
    thread_.join();
  }

 private:
  BlockRing& ring_;
  std::thread thread_;
};

}  // namespace

void encode_blocks(FileSystem& fs, const BlockFiles& files, std::string_view key, std::int64_t size,
                   const std::function<void(bool last)>& turn) {
  KeyStream key_stream(key);
  if (size <= static_cast<std::int64_t>(kBlockSize)) {
    // One block and the empty turn: a thread would cost more than it saves.
    BlockRing ring(1, kBlockSize);
    Block& block = *ring.empty_block();
    bool last = false;
    while (!last) {
      read_block(fs, files.input, key_stream, block);
      last = write_block(fs, files, block);
      turn(last);
    }
    return;
  }
  BlockRing ring(kSlots, kBlockSize);
  const ReadAhead reader(fs, files.input, key_stream, ring);
  bool last = false;
  while (!last) {
    const Block* block = ring.full_block();
    last = write_block(fs, files, *block);
    ring.write_done();
    turn(last);
  }
}

}  // namespace zelvo
