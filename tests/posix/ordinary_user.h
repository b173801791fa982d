// Runs a check as an ordinary user: root ignores permission bits, so a
// suite run as root (CI) would never see a refusal.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace zelvo::testing {

inline constexpr uid_t kNobody = 65534;

inline bool running_as_root() {
  return ::geteuid() == 0;
}

// Runs `check` in a forked child, as nobody when the suite runs as root,
// and gives its result: 0 for a pass, any other number names the failure.
inline int as_ordinary_user(const std::function<int()>& check) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (running_as_root() &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      ::_exit(250);
    }
    ::alarm(20);  // a hang fails instead of stalling the suite
    ::_exit(check());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace zelvo::testing
