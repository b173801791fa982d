// Looks through the memory this process can write for a secret, which it
// is given flipped, so that the search itself puts no copy in memory.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace zelvo::testing {

// A sanitizer's runtime keeps memory of its own (shadows of terabytes,
// freed blocks held back, stacks moved to the heap) that a search neither
// can nor need go through: it checks the program, not the runtime.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kMemorySearchable = false;
#else
inline constexpr bool kMemorySearchable = true;
#endif

// The key, kept flipped so that the search itself puts no copy in memory.
constexpr unsigned char kFlip = 0xa5;
// "Zq8#kW2m", "Rt5@pL9x", "Hv3!nC7b", each byte XOR kFlip.
inline const std::string kFlippedParts[3] = {"\xff\xd4\x9d\x86\xce\xf2\x97\xc8",
                                             "\xf7\xd1\x90\xe5\xd5\xe9\x9c\xdd",
                                             "\xed\xd3\x96\x84\xcb\xe6\x92\xc7"};

inline std::string flipped(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) ^ kFlip);
  return out;
}

// Where the key's bytes stand in memory that the program can write, named
// by their mapping ("[heap]", "[stack]", or an anonymous range, such as a
// thread's stack) and offset. Read a piece at a time into a mapping of its
// own, which is not searched, so that what it reads is not found again.
inline std::vector<std::string> copies_of(const std::string& flipped_key) {
  constexpr std::size_t kPiece = 1 << 20;
  const std::size_t n = flipped_key.size();
  void* mapped =
      ::mmap(nullptr, kPiece + n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return {"(no room to search)"};
  auto* piece = static_cast<unsigned char*>(mapped);
  const auto own = reinterpret_cast<unsigned long>(piece);
  const int memory = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
  std::vector<std::string> found;
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    unsigned long from = 0, to = 0;
    char permissions[5] = {};
    if (std::sscanf(line.c_str(), "%lx-%lx %4s", &from, &to, permissions) != 3) continue;
    if (permissions[0] != 'r' || permissions[1] != 'w' || (from <= own && own < to)) continue;
    const std::string name = line.substr(line.find_last_of(' ') + 1);
    std::size_t kept = 0;  // the last n - 1 bytes of the piece before
    for (unsigned long at = from; at < to;) {
      const std::size_t want = std::min<unsigned long>(kPiece, to - at);
      const ssize_t got = ::pread(memory, piece + kept, want, static_cast<off_t>(at));
      if (got <= 0) break;
      const std::size_t size = kept + static_cast<std::size_t>(got);
      for (std::size_t i = 0; i + n <= size; ++i) {
        std::size_t k = 0;
        // The memory's byte is flipped, never the key's: the plain key is
        // not made, not even in a register spilled to the stack.
        while (k < n && (piece[i + k] ^ kFlip) == static_cast<unsigned char>(flipped_key[k])) ++k;
        if (k == n) found.push_back(name + " +" + std::to_string(at - kept + i - from));
      }
      kept = std::min(size, n - 1);
      std::memmove(piece, piece + size - kept, kept);
      at += static_cast<unsigned long>(got);
    }
  }
  ::close(memory);
  std::memset(piece, 0, kPiece + n);
  ::munmap(mapped, kPiece + n);
  return found;
}

}  // namespace zelvo::testing
