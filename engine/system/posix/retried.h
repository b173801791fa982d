// A system call asked again for as long as a signal interrupts it: a
// helper of the POSIX side alone.
#pragma once

#include <cerrno>

namespace zelvo {

// Gives the call's result, or -errno (errno kept as the call left it).
template <typename Call>
auto retried(Call call) -> decltype(call()) {
  decltype(call()) value;
  do {
    value = call();
  } while (value < 0 && errno == EINTR);
  return value < 0 ? -errno : value;
}

}  // namespace zelvo
