#include "engine/system/file_size_signal.h"

namespace zelvo {

// Windows has no file-size limit that ends a process: a write past what
// the disk takes fails, and the pass ends as on a full disk.
void ignore_file_size_signal() {}

}  // namespace zelvo
