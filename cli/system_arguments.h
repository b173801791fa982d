// A command line's paths as the system takes them, once its options are
// read (so that an option's value is never mistaken for a path).
#pragma once

#include "cli/options.h"

namespace zelvo::cli {

// On Windows, where a program gets its arguments as they were typed: a
// FILE whose name holds * or ? stands for the names it matches in its
// folder, in name order (itself when none does, so that it is reported as
// a file that is not there), and a '/' in a path (FILE, -o,
// --password-file) is the backslash. On POSIX the shell has done the
// first, and the second does not apply.
void take_system_paths(Options& options);

}  // namespace zelvo::cli
