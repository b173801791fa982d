#include "engine/remaining_time.h"

#include <cmath>
#include <cstdio>

namespace zelvo {
namespace {

// Whole number, halves away from zero, the sign taken before rounding (so a
// small negative value reads "-0"), left-padded with spaces to the width.
std::string number_field(double value, std::size_t width) {
  char digits[400];
  std::snprintf(digits, sizeof digits, "%.0f", std::round(std::fabs(value)));
  std::string field = value < 0 ? std::string("-") + digits : std::string(digits);
  if (field.size() < width) field.insert(0, width - field.size(), ' ');
  return field;
}

}  // namespace

std::string remaining_time_text(double seconds) {
  if (seconds <= 60) return number_field(seconds, 5) + " Saniye Kaldi   ";
  if (seconds <= 3600) return number_field(seconds / 60, 2) + " Dakika Kaldi   ";
  if (seconds <= 216000) return number_field(seconds / 3600, 2) + " Saat Kaldi   ";
  return {};
}

std::string Kalan_Sure(std::int32_t blocks_done, std::int32_t block_total, double block_duration) {
  // 64 bits so that extreme counts cannot overflow.
  const std::int64_t remaining = std::int64_t{block_total} - blocks_done;
  const double seconds = block_duration * 24 * 60 * 60 * static_cast<double>(remaining) + 1;
  return remaining_time_text(seconds);
}

}  // namespace zelvo
