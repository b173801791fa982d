#include "engine/xor_kernel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/secrets.h"

namespace zelvo {
namespace {

// Long enough that a 128 KiB block takes a few dozen straight runs.
constexpr std::size_t kPatternTarget = 8192;

}  // namespace

void xor_bytes_portable(std::byte* dst, const std::byte* src, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // SSE2 is part of every x86-64 processor.
  for (; i + 64 <= n; i += 64) {
    for (std::size_t k = 0; k < 64; k += 16) {
      auto* d = reinterpret_cast<__m128i*>(dst + i + k);
      const auto* s = reinterpret_cast<const __m128i*>(src + i + k);
      _mm_storeu_si128(d, _mm_xor_si128(_mm_loadu_si128(d), _mm_loadu_si128(s)));
    }
  }
#else
  for (; i + 32 <= n; i += 32) {
    std::uint64_t d[4];
    std::uint64_t s[4];
    std::memcpy(d, dst + i, sizeof d);
    std::memcpy(s, src + i, sizeof s);
    for (int k = 0; k < 4; ++k) d[k] ^= s[k];
    std::memcpy(dst + i, d, sizeof d);
  }
#endif
  for (; i < n; ++i) dst[i] ^= src[i];
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void xor_bytes_avx2(std::byte* dst, const std::byte* src,
                                                    std::size_t n) {
  std::size_t i = 0;
  // Eight vectors a turn: the loop's own counting is then a small share of
  // its instructions.
  for (; i + 256 <= n; i += 256) {
    for (std::size_t k = 0; k < 256; k += 32) {
      auto* d = reinterpret_cast<__m256i*>(dst + i + k);
      const auto* s = reinterpret_cast<const __m256i*>(src + i + k);
      _mm256_storeu_si256(d, _mm256_xor_si256(_mm256_loadu_si256(d), _mm256_loadu_si256(s)));
    }
  }
  xor_bytes_portable(dst + i, src + i, n - i);
}

bool avx2_available() {
  return __builtin_cpu_supports("avx2");
}

XorBytes best_xor_bytes() {
  static const XorBytes best = avx2_available() ? xor_bytes_avx2 : xor_bytes_portable;
  return best;
}
#else
bool avx2_available() {
  return false;
}
XorBytes best_xor_bytes() {
  return xor_bytes_portable;
}
#endif

KeyStream::KeyStream(std::string_view key, XorBytes kernel) : kernel_(kernel) {
  const std::size_t copies =
      std::max<std::size_t>(1, (kPatternTarget + key.size() - 1) / key.size());
  pattern_.resize(copies * key.size());
  // Doubling what is laid out already: a short key would otherwise take
  // thousands of tiny copies, which cost more than encoding a small file.
  std::memcpy(pattern_.data(), key.data(), key.size());
  for (std::size_t filled = key.size(); filled < pattern_.size();) {
    const std::size_t n = std::min(filled, pattern_.size() - filled);
    std::memcpy(pattern_.data() + filled, pattern_.data(), n);
    filled += n;
  }
}

KeyStream::~KeyStream() {
  wipe(std::span(pattern_));
}

void KeyStream::apply_at(std::span<std::byte> data, std::uint64_t offset) const {
  // The pattern is a whole number of keys, so the place in it is the
  // offset modulo its length.
  std::size_t at = static_cast<std::size_t>(offset % pattern_.size());
  while (!data.empty()) {
    const std::size_t run = std::min(data.size(), pattern_.size() - at);
    kernel_(data.data(), pattern_.data() + at, run);
    data = data.subspan(run);
    at = 0;
  }
}

void KeyStream::apply(std::span<std::byte> data) {
  while (!data.empty()) {
    const std::size_t run = std::min(data.size(), pattern_.size() - offset_);
    kernel_(data.data(), pattern_.data() + offset_, run);
    data = data.subspan(run);
    offset_ += run;
    if (offset_ == pattern_.size()) offset_ = 0;
  }
}

}  // namespace zelvo
