// The width of the terminal that shows the progress line, kept up to date
// when the window is resized (SIGWINCH).
#pragma once

#include <cstddef>

namespace zelvo::cli {

// Whether a progress line belongs on standard error: a terminal that can
// go back to the start of a line (not TERM=dumb, not unset). When it does,
// the width is followed from then on (a SIGWINCH handler is installed).
bool progress_line_wanted();

// Columns of standard error's terminal; 80 when it does not say.
std::size_t terminal_width();

}  // namespace zelvo::cli
