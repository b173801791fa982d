/*
 * Counts the processors the calling thread may run on; if its mask cannot be read, the library's
 * figure, possibly 0.
 */
#include "engine/usable_cores.h"

#include <sched.h>

#include <thread>

namespace zelvo {

int usable_cores() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) return CPU_COUNT(&allowed);
  return static_cast<int>(std::thread::hardware_concurrency());
}

}  // namespace zelvo
