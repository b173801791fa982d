// The XOR kernel against memcpy on one 128 KiB block.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/block_size.h"
#include "engine/xor_kernel.h"

namespace {

// The XOR runs and memcpy share this size, so their throughput figures compare directly.
constexpr std::size_t kBlock = zelvo::kBlockSize;

void BM_memcpy(benchmark::State& state) {
  std::vector<std::byte> from(kBlock, std::byte{1});
  std::vector<std::byte> to(kBlock);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kBlock);
    benchmark::DoNotOptimize(to.data());
    // Makes the compiler assume that the copied bytes are read; otherwise it could drop the
    // repeated copy as having no effect.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBlock));
}

// The key and its stream are built before the timed loop, so only apply is measured. The block is
// changed in place and carried from one iteration to the next.
void run_kernel(benchmark::State& state, zelvo::XorBytes kernel) {
  const std::string key(static_cast<std::size_t>(state.range(0)), 'k');
  zelvo::KeyStream stream(key, kernel);
  std::vector<std::byte> block(kBlock, std::byte{1});
  for (auto _ : state) {
    stream.apply(block);
    benchmark::DoNotOptimize(block.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBlock));
}

void BM_xor_portable(benchmark::State& state) {
  run_kernel(state, zelvo::xor_bytes_portable);
}

void BM_xor_best(benchmark::State& state) {
  state.SetLabel(zelvo::avx2_available() ? "avx2" : "portable");
  run_kernel(state, zelvo::best_xor_bytes());
}

// Each length becomes range(0) in run_kernel. Only 1 and 16 divide the block evenly; the others
// end it partway through the key: 131072 is 43690 times 3, plus 2.
void key_lengths(benchmark::internal::Benchmark* b) {
  for (int length : {1, 3, 7, 16, 61, 200}) b->Arg(length);
}

}  // namespace

BENCHMARK(BM_memcpy);
BENCHMARK(BM_xor_portable)->Apply(key_lengths);
BENCHMARK(BM_xor_best)->Apply(key_lengths);
BENCHMARK_MAIN();
