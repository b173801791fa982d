// A window program's own ways of being asked to end (its window closed,
// the session ending) ask the pass to stop as a console's close would:
// after its block, its temporary file removed.
#pragma once

namespace zelvo {

// Sets the flag that stop_requested() gives.
void request_stop();

}  // namespace zelvo
