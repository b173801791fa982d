#include "engine/xor_kernel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/temp_dir.h"

namespace zelvo {
namespace {

std::vector<XorBytes> kernels() {
  std::vector<XorBytes> all{xor_bytes_portable};
#if defined(__x86_64__)
  if (avx2_available()) all.push_back(xor_bytes_avx2);
#endif
  return all;
}

// Feeds the data through one stream in uneven pieces, so that pieces start
// at every kind of offset into the key and into the laid-out pattern.
TEST(KeyStream, EqualsThePlainDefinition) {
  const std::string data = testing::random_bytes(300000, 7);
  const std::size_t pieces[] = {1, 7, 31, 32, 33, 127, 128, 129, 4095, 8191, 8192, 8193, 131072};
  for (XorBytes kernel : kernels()) {
    for (std::size_t key_length : {1, 2, 3, 7, 16, 31, 32, 33, 61, 200, 4097, 8193, 10000}) {
      SCOPED_TRACE(key_length);
      const std::string key = testing::random_bytes(key_length, static_cast<unsigned>(key_length));
      std::string encoded = data;
      KeyStream stream(key, kernel);
      std::size_t at = 0;
      for (std::size_t i = 0; at < encoded.size(); ++i) {
        const std::size_t n = std::min(pieces[i % std::size(pieces)], encoded.size() - at);
        stream.apply({reinterpret_cast<std::byte*>(encoded.data()) + at, n});
        at += n;
      }
      ASSERT_EQ(encoded, testing::xor_reference(data, key));
    }
  }
}

// Pieces that end right around the end of the laid-out pattern (8193
// bytes for "abc"): wrapping a byte early or late shows here.
TEST(KeyStream, PiecesAroundTheEndOfThePatternKeepThePosition) {
  const std::string data = testing::random_bytes(3 * 8193 + 10, 9);
  const std::vector<std::vector<std::size_t>> rows = {
      {8192, 1, 8192, 1},  // one byte before the end, then the rest
      {8192, 2, 8192, 2},  // past the end within one piece
      {8193, 8193, 1},     // exactly the end
      {1, 8191, 1, 1},     // ending one byte before it by small steps
  };
  for (XorBytes kernel : kernels()) {
    for (const auto& pieces : rows) {
      std::string encoded = data;
      KeyStream stream("abc", kernel);
      std::size_t at = 0;
      for (std::size_t n : pieces) {
        stream.apply({reinterpret_cast<std::byte*>(encoded.data()) + at, n});
        at += n;
      }
      stream.apply({reinterpret_cast<std::byte*>(encoded.data()) + at, encoded.size() - at});
      ASSERT_EQ(encoded, testing::xor_reference(data, "abc")) << pieces.front();
    }
  }
}

// The fast kernel is the one the pass runs wherever the processor has it.
TEST(XorBytes, TheFastestKernelTheProcessorRunsIsChosen) {
#if defined(__x86_64__)
  EXPECT_EQ(best_xor_bytes(), avx2_available() ? xor_bytes_avx2 : xor_bytes_portable);
#else
  EXPECT_EQ(best_xor_bytes(), xor_bytes_portable);
#endif
}

TEST(XorBytes, KernelsAgreeOnEveryLengthAndAlignment) {
  const std::string a = testing::random_bytes(1100, 1);
  const std::string b = testing::random_bytes(1100, 2);
  for (XorBytes kernel : kernels()) {
    for (std::size_t offset = 0; offset < 33; ++offset) {
      for (std::size_t n = 0; n + offset <= a.size(); n += 1 + n / 8) {
        std::string got = a;
        kernel(reinterpret_cast<std::byte*>(got.data()) + offset,
               reinterpret_cast<const std::byte*>(b.data()) + 1, n);
        std::string want = a;
        for (std::size_t i = 0; i < n; ++i)
          want[offset + i] = static_cast<char>(a[offset + i] ^ b[1 + i]);
        ASSERT_EQ(got, want) << "offset " << offset << " length " << n;
      }
    }
  }
}

}  // namespace
}  // namespace zelvo
