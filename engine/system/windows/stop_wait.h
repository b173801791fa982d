// How a wait for input on Windows learns of a stop: the console's handler
// runs on a thread of its own and cancels the read that the waiting thread
// is in (CancelSynchronousIo).
#pragma once

namespace zelvo {

// Around each read that may wait, on any thread.
void read_begins();
void read_ends();

}  // namespace zelvo
