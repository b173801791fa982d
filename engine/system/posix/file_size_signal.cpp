/*
 * Sets the signal's disposition for the whole process, all threads included.
 */
#include "engine/system/file_size_signal.h"

#include <csignal>

namespace zelvo {

void ignore_file_size_signal() {
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace zelvo
