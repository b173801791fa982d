#include "engine/block_loop.h"

#include <algorithm>
#include <cerrno>
#include <span>

#include "engine/block_size.h"
#include "engine/block_workers.h"
#include "engine/io_error.h"
#include "engine/seam_failure.h"
#include "engine/secrets.h"
#include "engine/system/threads.h"
#include "engine/xor_kernel.h"

namespace zelvo {

void encode_blocks(FileSystem& fs, const BlockFiles& files, std::string_view key, std::int64_t size,
                   int cores, const DayClock& clock, const std::function<void(const Turn&)>& turn) {
  // One block and the empty turn, or one core to run on: other threads
  // would cost more than they save.
  if (size > static_cast<std::int64_t>(kBlockSize) && (cores > 0 ? cores : usable_cores()) > 1) {
    encode_alternating(fs, files, key, clock, turn);
    return;
  }
  KeyStream key_stream(key);
  // No larger than the file: a small file's buffer costs little to clear.
  // A file that says it has no bytes (those of /proc and /sys say so) is
  // read to its end, a block at a time.
  const bool to_the_end = size == 0;
  WipedBuffer buffer(to_the_end ? kBlockSize
                                : static_cast<std::size_t>(std::min<std::int64_t>(
                                      size, static_cast<std::int64_t>(kBlockSize))));
  double first_block_duration = 0;
  std::int64_t done = 0;
  for (bool last = false, first = true; !last; first = false) {
    const double start = first ? clock() : 0;
    // Once the size the file had is read, the turn that finds its end needs
    // no read of its own.
    const long read = done == size && !to_the_end ? 0 : fs.read(files.input, buffer.span());
    if (read < 0) fail(fs, read, files.input_path, IoStep::read);
    done += read;
    const std::span<std::byte> data = buffer.span().first(static_cast<std::size_t>(read));
    key_stream.apply(data);
    const long written = fs.write(files.output, data);
    if (written < 0) fail(fs, written, files.output_path, IoStep::write);
    // A short write that names no error is a full disk all the same.
    if (written != read) throw IoError(101).about(files.output_path, IoStep::write, ENOSPC);
    if (first) first_block_duration = clock() - start;
    last = read == 0;
    turn({last, first_block_duration});
  }
}

}  // namespace zelvo
