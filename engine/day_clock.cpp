#include "engine/day_clock.h"

#include <chrono>

namespace zelvo {

double monotonic_day_fraction() {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  return static_cast<double>(ms) / 86400000.0;
}

}  // namespace zelvo
