#include "engine/day_clock.h"

#include <chrono>

namespace zelvo {

double monotonic_day_fraction() {
  using namespace std::chrono;
  // Finer than milliseconds: a block often takes less than one.
  const duration<double, std::ratio<86400>> days = steady_clock::now().time_since_epoch();
  return days.count();
}

}  // namespace zelvo
