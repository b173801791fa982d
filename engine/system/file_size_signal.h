// Start-up of every program that runs the pass.
#pragma once

namespace zelvo {

// The kernel kills a process that writes past its file-size limit
// (RLIMIT_FSIZE) unless SIGXFSZ is ignored; ignored, the write fails with
// EFBIG and the pass ends as on a full disk, cleaning up after itself.
void ignore_file_size_signal();

}  // namespace zelvo
