#include "engine/system/private_memory.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <cstring>

namespace zelvo {

void wipe_bytes(void* bytes, std::size_t size) {
  ::explicit_bzero(bytes, size);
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
