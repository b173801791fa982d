// Every buffer that held the password or its pattern is wiped before it is
// given back: this test program looks into each block freed while a
// check runs and counts those that still hold the key.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "bench/trace_host.h"
#include "engine/block_size.h"
#include "engine/encoding_pass.h"
#include "engine/secrets.h"
#include "engine/stream_pass.h"
#include "engine/xor_kernel.h"
#include "tests/posix/memory_scan.h"
#include "tests/temp_dir.h"

namespace {

// Long enough that no other block would hold it by chance.
constexpr char kKey[] = "Zq8#not-a-real-password-7Lp";
std::atomic<bool> watching{false};
std::atomic<int> freed_with_key{0};

[[maybe_unused]] void look_into(void* block) {
  if (!block || !watching.load()) return;
  if (::memmem(block, ::malloc_usable_size(block), kKey, sizeof kKey - 1)) ++freed_with_key;
}

// Counts the blocks freed with the key in them while `check` runs.
template <typename Check>
int freed_with_key_during(Check check) {
  freed_with_key = 0;
  watching = true;
  check();
  watching = false;
  return freed_with_key.load();
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kWatched = false;  // that build's allocator cannot be replaced here
#else
constexpr bool kWatched = true;
#endif

}  // namespace

#if !defined(__SANITIZE_ADDRESS__)
// The heap's own blocks, so that their usable size can be read.
void* operator new(std::size_t size) {
  if (void* block = std::malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
  const auto alignment = static_cast<std::size_t>(align);
  if (void* block = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)) {
    return block;
  }
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return operator new(size, align);
}
void operator delete(void* block) noexcept {
  look_into(block);
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  look_into(block);
  std::free(block);
}
void operator delete[](void* block) noexcept {
  look_into(block);
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  look_into(block);
  std::free(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
  look_into(block);
  std::free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
  look_into(block);
  std::free(block);
}
#endif

namespace zelvo {
namespace {

TEST(SecretWipe, TheKeyAndItsPatternAreWipedWhenDone) {
  if (!kWatched) GTEST_SKIP() << "the address-sanitizer build keeps its own allocator";
  // The check sees a block that is not wiped.
  EXPECT_GE(freed_with_key_during([] { delete new std::string(std::string(kKey) + "x"); }), 1);

  EXPECT_EQ(freed_with_key_during([] {
              KeyStream key(kKey);
              std::string data(3 * kBlockSize, '\0');
              key.apply(std::as_writable_bytes(std::span(data)));
              wipe(data);
            }),
            0);

  // Zeros encoded are the key over and over, in every block the pass used.
  testing::TempDir dir;
  testing::write_file(dir / "zeros", std::string(5 * kBlockSize + 3, '\0'));
  testing::write_file(dir / "few", std::string(100, '\0'));  // one block: the plain loop
  EXPECT_EQ(freed_with_key_during([&] {
              TraceHost host(nullptr, Answer::yes);
              EXPECT_TRUE(sifrele(host, dir / "zeros", dir / "zeros.zvx", kKey));
              EXPECT_TRUE(sifrele(host, dir / "few", dir / "few.zvx", kKey));
            }),
            0);
  EXPECT_EQ(freed_with_key_during([&] {
              const int in = ::open((dir / "zeros").c_str(), O_RDONLY);
              const int out = ::open((dir / "stream").c_str(), O_WRONLY | O_CREAT, 0600);
              encode_stream(in, out, kKey);
              ::close(in);
              ::close(out);
            }),
            0);
}

// Nor does a copy stay anywhere else the process can write: the stacks of
// the pass's threads, ended or not, included.
TEST(SecretWipe, NoCopyOfTheKeyStaysInMemoryAfterAPass) {
  if (!testing::kMemorySearchable) GTEST_SKIP() << "a sanitizer's runtime keeps memory of its own";
  testing::TempDir dir;
  testing::write_file(dir / "zeros", std::string(5 * kBlockSize + 3, '\0'));
  testing::write_file(dir / "few", std::string(100, '\0'));
  const std::string flipped_key =
      testing::kFlippedParts[0] + testing::kFlippedParts[1] + testing::kFlippedParts[2];
  {
    std::string key = testing::flipped(flipped_key);
    TraceHost host(nullptr, Answer::yes);
    EXPECT_TRUE(sifrele(host, dir / "zeros", dir / "zeros.zvx", key));
    EXPECT_TRUE(sifrele(host, dir / "few", dir / "few.zvx", key));
    wipe(key);
  }
  testing::write_file(dir / "zeros.zvx", "");  // the encoded zeros are the key
  testing::write_file(dir / "few.zvx", "");
  const std::vector<std::string> found = testing::copies_of(flipped_key);
  EXPECT_TRUE(found.empty()) << found.size() << " copies, the first at "
                             << (found.empty() ? "" : found.front());
}

}  // namespace
}  // namespace zelvo
