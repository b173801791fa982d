/*
 * Counts the processors in the affinity mask and names threads through pthreads.
 */
#include "engine/system/threads.h"

#include <pthread.h>
#include <sched.h>

#include <thread>

namespace zelvo {

int usable_cores() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) return CPU_COUNT(&allowed);
  // Reached when the mask cannot be read; 0 if the count is unknown.
  return static_cast<int>(std::thread::hardware_concurrency());
}

void name_this_thread(const char* name) {
  ::pthread_setname_np(::pthread_self(), name);
}

}  // namespace zelvo
