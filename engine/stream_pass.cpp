/*
 * Encodes a stream through one buffer: what each read brings is XORed in place and written out in
 * full before the next read, so the buffer stays at one block however long the input is.
 */
#include "engine/stream_pass.h"

#include <span>
#include <stdexcept>

#include "engine/block_size.h"
#include "engine/io_error.h"
#include "engine/secrets.h"
#include "engine/system/streams.h"
#include "engine/xor_kernel.h"

namespace zelvo {

void encode_stream(FileHandle in, FileHandle out, std::string_view key,
                   const std::atomic<bool>* interrupted, std::string_view in_name,
                   std::string_view out_name) {
  if (key.empty()) throw std::invalid_argument("the key is empty");
  // Declared before the key stream and the buffer, so destroyed after them: the stack is wiped
  // last, on a throw too.
  const StackWipedAtTheEnd wiped;
  KeyStream key_stream(key);
  WipedBuffer buffer(kBlockSize);
  const std::span<std::byte> room = buffer.span();
  for (;;) {
    const long read = read_stream(in, room, interrupted);
    if (read < 0) {
      const int error = static_cast<int>(-read);
      throw IoError::from_system_error(error).about(std::string(in_name), IoStep::read, error);
    }
    if (read == 0) return;
    const std::span<std::byte> data = room.first(static_cast<std::size_t>(read));
    key_stream.apply(data);
    // A write may take only part of the data: after 3 of 10 bytes, the next one starts at byte 3.
    for (std::size_t done = 0; done < data.size();) {
      const long written = write_stream(out, data.subspan(done), interrupted);
      if (written < 0) {
        const int error = static_cast<int>(-written);
        throw IoError::from_system_error(error).about(std::string(out_name), IoStep::write, error);
      }
      done += static_cast<std::size_t>(written);
    }
  }
}

}  // namespace zelvo
