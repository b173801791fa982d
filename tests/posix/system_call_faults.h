// Fails chosen system calls for real, below the POSIX side of the seams: a
// seccomp filter hands each call of the kinds named to a supervising
// thread, which fails it or lets the kernel run it. The check runs in a
// child process of its own, so that the filter dies with it.
#pragma once

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace zelvo::testing {

// The child's status where the system has no such filter.
inline constexpr int kNoSystemCallFilter = 77;

// What becomes of one call: 0 lets it run, a negative errno fails it.
using SystemCallAnswer = std::function<int(const seccomp_data& call)>;

// Whether the text a call's argument points to in this process holds
// `part`. Read through the kernel, into a buffer of its own: the calling
// thread wrote the text, and the supervisor allocates nothing while the
// caller may hold a lock of the allocator.
inline bool text_at_holds(std::uint64_t address, const char* part) {
  char text[4097] = {};
  const iovec local{text, sizeof text - 1};
  const iovec remote{reinterpret_cast<void*>(address), sizeof text - 1};
  return ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0) > 0 &&
         std::strstr(text, part) != nullptr;
}

// Runs `check` in a forked child whose calls numbered in `calls` are
// answered by `answer` first (on a thread that runs no filtered call), and
// gives its exit status: check's result, kNoSystemCallFilter, or 128 + a
// signal.
inline int with_system_call_faults(const std::vector<int>& calls, const SystemCallAnswer& answer,
                                   const std::function<int()>& check) {
#if defined(__x86_64__)
  constexpr std::uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr std::uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
  return kNoSystemCallFilter;
#endif
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    ::alarm(30);  // a hang fails instead of stalling the suite
    int handed[2];
    if (::pipe(handed) != 0) ::_exit(kNoSystemCallFilter);
    // Started before the filter, which then binds the other threads alone.
    std::thread supervisor([&] {
      int listener = -1;
      if (::read(handed[0], &listener, sizeof listener) != sizeof listener) return;
      for (;;) {
        seccomp_notif request{};
        if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0) {
          if (errno == EINTR || errno == ENOENT) continue;
          return;
        }
        seccomp_notif_resp response{};
        response.id = request.id;
        const int result = answer(request.data);
        if (result < 0) {
          response.error = result;
        } else {
          response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        }
        ::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &response);  // ENOENT: the caller went away
      }
    });
    supervisor.detach();
    std::vector<sock_filter> program{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    for (const int call : calls) {
      program.push_back(
          BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call), 0, 1));
      program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) ::_exit(kNoSystemCallFilter);
    const int listener = static_cast<int>(
        ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &filter));
    if (listener < 0) ::_exit(kNoSystemCallFilter);
    if (::write(handed[1], &listener, sizeof listener) != sizeof listener)
      ::_exit(kNoSystemCallFilter);
    ::_exit(check());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace zelvo::testing
