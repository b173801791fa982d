#include "cli/process_start.h"

#include <malloc.h>

#include "engine/secrets.h"
#include "engine/system/file_size_signal.h"

namespace zelvo::cli {

void start_process() {
  ignore_file_size_signal();
  keep_memory_private();
  // The pass's block buffer then comes from the heap and is reused from
  // file to file, instead of being mapped and unmapped for each.
  ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 4 << 20);
}

}  // namespace zelvo::cli
