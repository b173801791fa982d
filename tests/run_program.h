// Runs a program of the project with arguments and gives its exit status
// and what it printed.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

namespace zelvo::testing {

struct ProgramRun {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
};

// `in` is written to the program's standard input; `before_exec` runs in the
// child (limits, descriptors).
inline ProgramRun run_program(const std::vector<std::string>& args, const std::string& in = "",
                              const std::function<void()>& before_exec = {}) {
  std::signal(SIGPIPE, SIG_IGN);  // a child that stops reading must not end the test
  int to_child[2], from_out[2], from_err[2];
  if (::pipe(to_child) != 0 || ::pipe(from_out) != 0 || ::pipe(from_err) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(to_child[0], STDIN_FILENO);
    ::dup2(from_out[1], STDOUT_FILENO);
    ::dup2(from_err[1], STDERR_FILENO);
    for (int fd : {to_child[0], to_child[1], from_out[0], from_out[1], from_err[0], from_err[1]}) {
      ::close(fd);
    }
    if (before_exec) before_exec();
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::alarm(60);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(to_child[0]);
  ::close(from_out[1]);
  ::close(from_err[1]);
  // Feeds the input and drains both outputs together, so that no pipe
  // fills up while another is waited on.
  ProgramRun run;
  std::size_t fed = 0;
  ::fcntl(to_child[1], F_SETFL, O_NONBLOCK);  // a full pipe must not stop the draining
  pollfd fds[3] = {{from_out[0], POLLIN, 0}, {from_err[0], POLLIN, 0}, {to_child[1], POLLOUT, 0}};
  if (in.empty()) {
    ::close(to_child[1]);
    fds[2].fd = -1;
  }
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (::poll(fds, 3, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char chunk[65536];
      const ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
      if (n > 0) {
        (i == 0 ? run.out : run.err).append(chunk, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
    if (fds[2].fd >= 0 && fds[2].revents != 0) {
      const ssize_t n = (fds[2].revents & POLLOUT)
                            ? ::write(fds[2].fd, in.data() + fed, in.size() - fed)
                            : -1;  // the child closed its input
      if (n > 0) fed += static_cast<std::size_t>(n);
      const bool full = n < 0 && (fds[2].revents & POLLOUT) && errno == EAGAIN;
      if ((n < 0 && !full) || fed == in.size()) {
        ::close(fds[2].fd);
        fds[2].fd = -1;
      }
    }
  }
  if (fds[2].fd >= 0) ::close(fds[2].fd);
  int status = 0;
  ::waitpid(child, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

// Sends `signal` to `child` and waits for its end; gives the raw status.
// The thread sanitizer's runtime delays a handler to a point of its own
// and now and then never runs it, so under it the signal is sent again
// each second, as an impatient user presses Ctrl-C again; in every other
// build one signal must do.
inline int signal_and_wait(pid_t child, int signal) {
  ::kill(child, signal);
  int status = 0;
#if defined(__SANITIZE_THREAD__)
  for (int waited = 0; ::waitpid(child, &status, WNOHANG) == 0; ++waited) {
    ::usleep(10'000);
    if (waited % 100 == 99) ::kill(child, signal);
  }
#else
  ::waitpid(child, &status, 0);
#endif
  return status;
}

}  // namespace zelvo::testing
