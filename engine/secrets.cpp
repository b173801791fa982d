#include "engine/secrets.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <new>

#include "engine/system/private_memory.h"

namespace zelvo {

void wipe(std::string& secret) {
  wipe_bytes(secret.data(), secret.size());
  secret.clear();
}

void wipe(std::span<std::byte> secret) {
  // An empty span may have no memory at all (a null pointer).
  if (!secret.empty()) wipe_bytes(secret.data(), secret.size());
}

// Deeper than the pass's calls go, the unwinding of an error included.
constexpr std::size_t kStackWiped = 32 * 1024;

namespace {

// The vector registers still hold the last key bytes the kernels and the
// library's copies moved (the library's own copies use the registers above
// 15 where it can); the next time the registers are saved on the stack (a
// signal, the loader resolving a call) they would land there.
#if defined(__x86_64__)
__attribute__((target("avx"))) void clear_avx_registers() {
  _mm256_zeroall();
}

__attribute__((target("avx512f"))) void clear_avx512_registers() {
  asm volatile(
      "vpxord %%zmm16, %%zmm16, %%zmm16\n vpxord %%zmm17, %%zmm17, %%zmm17\n"
      "vpxord %%zmm18, %%zmm18, %%zmm18\n vpxord %%zmm19, %%zmm19, %%zmm19\n"
      "vpxord %%zmm20, %%zmm20, %%zmm20\n vpxord %%zmm21, %%zmm21, %%zmm21\n"
      "vpxord %%zmm22, %%zmm22, %%zmm22\n vpxord %%zmm23, %%zmm23, %%zmm23\n"
      "vpxord %%zmm24, %%zmm24, %%zmm24\n vpxord %%zmm25, %%zmm25, %%zmm25\n"
      "vpxord %%zmm26, %%zmm26, %%zmm26\n vpxord %%zmm27, %%zmm27, %%zmm27\n"
      "vpxord %%zmm28, %%zmm28, %%zmm28\n vpxord %%zmm29, %%zmm29, %%zmm29\n"
      "vpxord %%zmm30, %%zmm30, %%zmm30\n vpxord %%zmm31, %%zmm31, %%zmm31\n" ::
          : "xmm16", "xmm17", "xmm18", "xmm19", "xmm20", "xmm21", "xmm22", "xmm23", "xmm24",
            "xmm25", "xmm26", "xmm27", "xmm28", "xmm29", "xmm30", "xmm31");
  _mm256_zeroall();
}

void clear_vector_registers() {
  if (__builtin_cpu_supports("avx512f")) {
    clear_avx512_registers();
    return;
  }
  if (__builtin_cpu_supports("avx")) {
    clear_avx_registers();
    return;
  }
  asm volatile(
      "pxor %%xmm0, %%xmm0\n pxor %%xmm1, %%xmm1\n pxor %%xmm2, %%xmm2\n pxor %%xmm3, %%xmm3\n"
      "pxor %%xmm4, %%xmm4\n pxor %%xmm5, %%xmm5\n pxor %%xmm6, %%xmm6\n pxor %%xmm7, %%xmm7\n"
      "pxor %%xmm8, %%xmm8\n pxor %%xmm9, %%xmm9\n pxor %%xmm10, %%xmm10\n pxor %%xmm11, %%xmm11\n"
      "pxor %%xmm12, %%xmm12\n pxor %%xmm13, %%xmm13\n pxor %%xmm14, %%xmm14\n"
      "pxor %%xmm15, %%xmm15\n" ::
          : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",
            "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
}
#else
void clear_vector_registers() {}
#endif

}  // namespace

[[gnu::noinline]] void wipe_stack() {
  // First the registers, so that nothing the wipe calls can put them on
  // the stack again.
  clear_vector_registers();
  std::byte below[kStackWiped];
  wipe(std::span(below));
  // Keeps the array, and so the wipe, from being left out.
  asm volatile("" : : "r"(below) : "memory");
}

namespace {

constexpr std::align_val_t kPageSize{4096};

}  // namespace

// Not cleared when made: whatever it held was wiped when it was last freed.
WipedBuffer::WipedBuffer(std::size_t size) : bytes_(new (kPageSize) std::byte[size]), size_(size) {}

WipedBuffer::~WipedBuffer() {
  wipe(span());
  ::operator delete[](bytes_, kPageSize);
}

}  // namespace zelvo
