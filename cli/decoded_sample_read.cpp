/*
 * Reads the head of the input and, for a sized file that goes on past it, a tail, then decodes
 * both in place. The sample holds spans into the two buffers, so it must not be used after this
 * object is gone. Its size is set only when the end of the input is known.
 */
#include "cli/decoded_sample_read.h"

#include <algorithm>

#include "engine/io_error.h"
#include "engine/system/streams.h"
#include "engine/xor_kernel.h"

namespace zelvo::cli {
namespace {

[[noreturn]] void failed(long n, const std::string& name) {
  // The read calls return a negated error number: -5 becomes error 5.
  const int error = static_cast<int>(-n);
  throw IoError::from_system_error(error).about(name, IoStep::read, error);
}

// Fills `into` from `offset`; the count read (short at the end).
std::size_t read_file_at(FileSystem& fs, FileHandle fd, std::span<std::byte> into,
                         std::int64_t offset, const std::string& name) {
  std::size_t filled = 0;
  while (filled < into.size()) {
    // A read may give less than asked, so the next one goes on after the bytes already held.
    const long n = fs.read_at(fd, into.subspan(filled), offset + static_cast<std::int64_t>(filled));
    if (n < 0) failed(n, name);
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  return filled;
}

}  // namespace

DecodedSampleRead::DecodedSampleRead(FileHandle fd, std::string_view key, const std::string& name,
                                     FileSystem* fs, std::optional<std::int64_t> size,
                                     const std::atomic<bool>* interrupted, std::size_t head_limit,
                                     std::size_t tail_limit) {
  // An empty key counts as one position, never as zero.
  sample_.key_length = std::max<std::size_t>(key.size(), 1);
  std::size_t head_filled = 0;
  if (fs && size) {
    const auto whole = static_cast<std::uint64_t>(std::max<std::int64_t>(*size, 0));
    // An empty file still gets a one-byte buffer; the span read into is cut back to the real
    // length.
    head_ = std::make_unique<WipedBuffer>(std::max<std::size_t>(
        static_cast<std::size_t>(std::min<std::uint64_t>(whole, head_limit)), 1));
    head_filled = read_file_at(
        *fs, fd, head_->span().first(std::min<std::uint64_t>(whole, head_limit)), 0, name);
    // A short head means that the file ended early, so the count read replaces the stated size and
    // no tail is looked for.
    sample_.size = head_filled < std::min<std::uint64_t>(whole, head_limit) ? head_filled : whole;
    if (*sample_.size > head_filled) {
      // The tail starts no earlier than the head's end, so they never overlap. With the default
      // limits, a 10 MiB file gives a 4 MiB head and a tail from 9 MiB; a 4.5 MiB file gives a
      // tail of the last 0.5 MiB.
      const std::uint64_t length = std::min<std::uint64_t>(*sample_.size - head_filled, tail_limit);
      tail_ = std::make_unique<WipedBuffer>(static_cast<std::size_t>(length));
      sample_.tail_offset = *sample_.size - length;
      const std::size_t got = read_file_at(*fs, fd, tail_->span(),
                                           static_cast<std::int64_t>(sample_.tail_offset), name);
      // A file cut short since its size was taken: judged by its start.
      if (got == length) {
        sample_.tail = tail_->span();
      } else {
        // The old size no longer holds and the new one was not measured.
        sample_.size.reset();
      }
    }
  } else {
    head_ = std::make_unique<WipedBuffer>(head_limit);
    bool ended = false;
    while (head_filled < head_limit) {
      // A pipe or a terminal may keep it waiting.
      const long n = read_stream(fd, head_->span().subspan(head_filled), interrupted);
      if (n < 0) failed(n, name);
      if (n == 0) {
        ended = true;
        break;
      }
      head_filled += static_cast<std::size_t>(n);
    }
    // A stream that fills the head exactly leaves the size unset, since nothing has shown that it
    // ends there.
    if (ended) sample_.size = head_filled;
  }
  const auto head = head_->span().first(head_filled);
  if (!key.empty()) {
    const KeyStream stream(key);
    stream.apply_at(head, 0);
    // The tail is decoded at its offset in the file, not from 0, so that the key lines up with it.
    if (tail_) stream.apply_at(tail_->span(), sample_.tail_offset);
  }
  sample_.head = head;
}

}  // namespace zelvo::cli
