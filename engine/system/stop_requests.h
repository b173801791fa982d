// What would end a program in the middle of a pass (Ctrl-C, a closed
// terminal or console, a logout, a reader that went away) asks the pass to
// stop after its current block instead, so that it removes its temporary
// file and the program ends as that would have ended it
// (PassInterrupted, pass_interrupted.h).
#pragma once

#include <atomic>

namespace zelvo {

// Takes those requests from now on, and gives the flag they set for the
// pass. A wait for input ends when one comes.
const std::atomic<bool>& stop_on_interrupts();

// The flag alone, set only once requests are taken.
const std::atomic<bool>& stop_requested();

// The exit status of a program stopped so, as the system gives it to a
// program so ended (before any request: as for Ctrl-C).
int stopped_exit_status();

// Whether the request came from the reader of standard output going away.
bool stopped_by_closed_reader();

}  // namespace zelvo
