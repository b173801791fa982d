#include "engine/secrets.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <cstring>
#include <new>

namespace zelvo {

void wipe(std::string& secret) {
  ::explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

void wipe(std::span<std::byte> secret) {
  ::explicit_bzero(secret.data(), secret.size());
}

namespace {

constexpr std::align_val_t kPageSize{4096};

}  // namespace

WipedBuffer::WipedBuffer(std::size_t size)
    : bytes_(new (kPageSize) std::byte[size]()), size_(size) {}

WipedBuffer::~WipedBuffer() {
  wipe(span());
  ::operator delete[](bytes_, kPageSize);
}

void keep_memory_private() {
  const rlimit none{0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
#if !defined(__SANITIZE_ADDRESS__)
  // The leak checker of the address-sanitizer build reads the process the
  // way a debugger does, which this forbids; that build keeps the core
  // limit alone.
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

}  // namespace zelvo
