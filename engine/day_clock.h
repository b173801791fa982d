// Time readings for the block estimate, as fractions of a day.
#pragma once

#include <functional>

namespace zelvo {

using DayClock = std::function<double()>;

// A monotonic reading: it never runs backwards, not at midnight and not
// when the wall clock is set.
double monotonic_day_fraction();

}  // namespace zelvo
