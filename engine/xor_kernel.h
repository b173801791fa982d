// The XOR at the heart of the pass, made fast.
//
// Plain definition, which every kernel here must equal byte for byte:
//
//   for (std::size_t i = 0; i < data.size(); ++i)
//     data[i] ^= key[(position + i) % key.size()];
//   position = (position + data.size()) % key.size();
//
// The key is laid out once as a repeating pattern whose length is a whole
// number of keys, so that the work is a straight XOR of two byte runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zelvo {

// dst[i] ^= src[i] for i < n.
using XorBytes = void (*)(std::byte* dst, const std::byte* src, std::size_t n);

void xor_bytes_portable(std::byte* dst, const std::byte* src, std::size_t n);
#if defined(__x86_64__)
void xor_bytes_avx2(std::byte* dst, const std::byte* src, std::size_t n);
#endif
bool avx2_available();
// The fastest kernel this processor runs.
XorBytes best_xor_bytes();

class KeyStream {
 public:
  // key must not be empty.
  explicit KeyStream(std::string_view key, XorBytes kernel = best_xor_bytes());
  KeyStream(const KeyStream&) = delete;
  KeyStream& operator=(const KeyStream&) = delete;
  // The pattern is the key many times over: wiped before it is freed.
  ~KeyStream();

  // XORs data with the key from the current position on, and moves on.
  void apply(std::span<std::byte> data);
  // XORs data that stands at `offset` of the file with the key bytes for
  // that place, leaving the current position alone; safe from two threads.
  void apply_at(std::span<std::byte> data, std::uint64_t offset) const;

 private:
  std::vector<std::byte> pattern_;
  std::size_t offset_ = 0;  // where in pattern_ the next data byte's key byte is
  XorBytes kernel_;
};

}  // namespace zelvo
