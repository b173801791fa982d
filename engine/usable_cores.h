// How many processors this process may run on (its affinity, as taskset
// or a container sets it), not how many the machine has.
#pragma once

namespace zelvo {

int usable_cores();

}  // namespace zelvo
