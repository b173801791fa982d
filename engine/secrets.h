// Keeping the password out of what outlives its use: freed memory, core
// dumps, and other processes of the same user reading this one's memory.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "engine/system/private_memory.h"

namespace zelvo {

// Overwrites a secret before its memory is given back; the compiler may
// not leave this out.
void wipe(std::string& secret);
void wipe(std::span<std::byte> secret);

// Clears the vector registers, which still hold the last key bytes moved,
// and the stack below the caller's frame, where the calls it made may have
// left such bytes: called by a thread that held the key before it ends.
void wipe_stack();

// Wipes the stack below the frame that holds it as that frame ends, on
// every way out: for a call whose callees handled the key.
struct StackWipedAtTheEnd {
  StackWipedAtTheEnd() = default;
  StackWipedAtTheEnd(const StackWipedAtTheEnd&) = delete;
  StackWipedAtTheEnd& operator=(const StackWipedAtTheEnd&) = delete;
  ~StackWipedAtTheEnd() { wipe_stack(); }
};

// A buffer for bytes that may be the key (encoded zeros are the key
// itself): wiped before it is freed. Page-aligned, so that the kernel
// copies whole pages in and out.
class WipedBuffer {
 public:
  explicit WipedBuffer(std::size_t size);
  WipedBuffer(const WipedBuffer&) = delete;
  WipedBuffer& operator=(const WipedBuffer&) = delete;
  ~WipedBuffer();
  std::span<std::byte> span() { return {bytes_, size_}; }

 private:
  std::byte* bytes_;
  std::size_t size_;
};

}  // namespace zelvo
