// A program run under ptrace and held at the entry of each system call of
// its main thread, so that a test can act at exactly that moment: swap a
// folder for a link between its look-up and its open, remove an entry
// after it was listed, send a signal between two files, or make the call
// fail with an error of its choice.
#pragma once

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/run_program.h"

namespace zelvo::testing {

// Whether this machine lets a test trace its child (x86-64 Linux, no
// policy against it).
inline bool tracing_works() {
#if defined(__x86_64__)
  const pid_t child = ::fork();
  if (child == 0) {
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(1);
    ::raise(SIGSTOP);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  const bool stopped = WIFSTOPPED(status);
  if (stopped) ::ptrace(PTRACE_CONT, child, nullptr, nullptr);
  ::waitpid(child, &status, 0);
  return stopped && WIFEXITED(status) && WEXITSTATUS(status) == 0;
#else
  return false;
#endif
}

// One call's entry, as the traced program makes it.
struct SystemCall {
  pid_t pid;
  long number;  // SYS_openat, SYS_newfstatat, ...
  std::array<unsigned long long, 6> args;

  // The text that argument `index` points to in the program's memory.
  std::string text(int index) const {
    std::string text;
    char chunk[256];
    for (unsigned long long at = args[index]; text.size() < 4096; at += sizeof chunk) {
      iovec local{chunk, sizeof chunk};
      iovec remote{reinterpret_cast<void*>(at), sizeof chunk};
      const ssize_t n = ::process_vm_readv(pid, &local, 1, &remote, 1, 0);
      if (n <= 0) break;
      const std::string_view got(chunk, static_cast<std::size_t>(n));
      const auto end = got.find('\0');
      text += got.substr(0, end);
      if (end != std::string_view::npos) break;
    }
    return text;
  }
  // The name a *at call takes (its second argument), as in openat(folder,
  // "sub", ...).
  std::string name() const { return text(1); }
};

// What the hook gives: 0 lets the call run, an errno makes it fail with
// that error without running.
using AtCall = std::function<int(const SystemCall&)>;

// Runs `args` as run_program does (standard input from /dev/null, the
// outputs gathered), calling `at_call` at the entry of every system call
// of the program's main thread after its exec.
inline ProgramRun traced_run(const std::vector<std::string>& args, const AtCall& at_call,
                             const std::function<void()>& before_exec = {}) {
  ProgramRun run;
#if defined(__x86_64__)
  int from_out[2], from_err[2];
  if (::pipe(from_out) != 0 || ::pipe(from_err) != 0) return run;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(::open("/dev/null", O_RDONLY), STDIN_FILENO);
    ::dup2(from_out[1], STDOUT_FILENO);
    ::dup2(from_err[1], STDERR_FILENO);
    for (int fd : {from_out[0], from_out[1], from_err[0], from_err[1]}) ::close(fd);
    // The leak checker stops the program's threads with ptrace at its end,
    // which a traced program cannot: it is left out here.
    const char* asan = std::getenv("ASAN_OPTIONS");
    ::setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
    if (before_exec) before_exec();
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::alarm(60);
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(126);
    ::raise(SIGSTOP);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(from_out[1]);
  ::close(from_err[1]);
  const auto drain = [](int fd, std::string& into) {
    char chunk[65536];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;)
      into.append(chunk, static_cast<std::size_t>(n));
    ::close(fd);
  };
  std::thread out([&] { drain(from_out[0], run.out); });
  std::thread err([&] { drain(from_err[0], run.err); });

  int status = 0;
  ::waitpid(child, &status, 0);  // the stop before the exec
  ::ptrace(PTRACE_SETOPTIONS, child, nullptr,
           PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
  bool execed = false;
  bool entering = true;
  int failing = 0;  // the error the call being skipped returns
  int resend = 0;   // a signal the program is to get
  for (;;) {
    ::ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(long{resend}));
    resend = 0;
    if (::waitpid(child, &status, __WALL) != child) break;
    if (WIFEXITED(status) || WIFSIGNALED(status)) break;
    if (!WIFSTOPPED(status)) continue;
    const int stop = WSTOPSIG(status);
    if (stop == (SIGTRAP | 0x80)) {
      user_regs_struct regs{};
      ::ptrace(PTRACE_GETREGS, child, nullptr, &regs);
      if (entering && execed) {
        const SystemCall call{child,
                              static_cast<long>(regs.orig_rax),
                              {regs.rdi, regs.rsi, regs.rdx, regs.r10, regs.r8, regs.r9}};
        failing = at_call(call);
        if (failing != 0) {
          regs.orig_rax = static_cast<unsigned long long>(-1);  // no such call: it is skipped
          ::ptrace(PTRACE_SETREGS, child, nullptr, &regs);
        }
      } else if (!entering && failing != 0) {
        regs.rax = static_cast<unsigned long long>(-static_cast<long long>(failing));
        ::ptrace(PTRACE_SETREGS, child, nullptr, &regs);
        failing = 0;
      }
      entering = !entering;
    } else if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXEC << 8))) {
      execed = true;  // the exec's own exit stop comes next
    } else if (stop != SIGSTOP || execed) {
      resend = stop;  // a signal for the program: it gets it
    }
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  out.join();
  err.join();
#else
  (void)args;
  (void)at_call;
  (void)before_exec;
#endif
  return run;
}

}  // namespace zelvo::testing
