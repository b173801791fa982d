/*
 * Turns SIGINT and SIGTERM into one process-wide flag that nothing here clears, so a stop stays
 * asked for.
 */
#include "cli/interrupt.h"

#include <csignal>

namespace zelvo::cli {
namespace {

std::atomic<bool> interrupted{false};
// A lock inside the atomic could deadlock a handler that broke in on its holder.
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void on_interrupt(int) {
  interrupted.store(true);
}

}  // namespace

const std::atomic<bool>& stop_on_interrupt() {
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  return interrupted;
}

}  // namespace zelvo::cli
