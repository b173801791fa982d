#include "engine/remaining_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/day_clock.h"

namespace zelvo {
namespace {

constexpr double kSecond = 1.0 / (24 * 60 * 60);

TEST(KalanSure, FromItsArguments) {
  struct Case {
    int done;
    int total;
    double block_seconds;
    const char* text;
  };
  for (const Case& c :
       {Case{9, 10, 0, "    1 Saniye Kaldi   "}, Case{0, 100, 0.5, "   51 Saniye Kaldi   "},
        Case{70, 100, 2, " 1 Dakika Kaldi   "}, Case{0, 100, 0.9, " 2 Dakika Kaldi   "},
        Case{0, 1000, 7.2, " 2 Saat Kaldi   "}, Case{0, 3000, 72, ""},
        Case{5, 5, 99, "    1 Saniye Kaldi   "}, Case{3, 2, 3, "   -2 Saniye Kaldi   "},
        Case{3, 2, 1.2, "   -0 Saniye Kaldi   "}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Kalan_Sure(c.done, c.total, c.block_seconds * kSecond), c.text);
  }
}

TEST(KalanSure, FromTheSecondsValue) {
  struct Case {
    double seconds;
    const char* text;
  };
  for (const Case& c : {Case{1, "    1 Saniye Kaldi   "}, Case{2.5, "    3 Saniye Kaldi   "},
                        Case{150, " 3 Dakika Kaldi   "}, Case{59.5, "   60 Saniye Kaldi   "},
                        Case{60, "   60 Saniye Kaldi   "}, Case{60.4, " 1 Dakika Kaldi   "},
                        Case{90, " 2 Dakika Kaldi   "}, Case{3600, "60 Dakika Kaldi   "},
                        Case{3601, " 1 Saat Kaldi   "}, Case{5400, " 2 Saat Kaldi   "},
                        Case{7200, " 2 Saat Kaldi   "}, Case{216000, "60 Saat Kaldi   "},
                        Case{std::nextafter(216000.0, 1e9), ""}, Case{216000.5, ""},
                        Case{-10000.2, "-10000 Saniye Kaldi   "}}) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(remaining_time_text(c.seconds), c.text);
  }
}

TEST(KalanSure, NegativeDurationGrowsTheField) {
  // -10000.2 s: a negative block time (the clock ran backwards) still gives text.
  EXPECT_EQ(Kalan_Sure(0, 1, -10001.2 * kSecond), "-10000 Saniye Kaldi   ");
}

// The clock feeds the block duration in days: a reading in any other unit
// would scale every estimate. Two readings differ by no less than the time
// slept between them, and by no more than the time that passed around
// them, however long a busy machine kept the test waiting (give or take a
// microsecond: a reading of days since boot keeps no finer).
TEST(DayClock, ReadingsDifferByTheElapsedTimeAsAFractionOfADay) {
  const auto outer_start = std::chrono::steady_clock::now();
  const double before = monotonic_day_fraction();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const double after = monotonic_day_fraction();
  const std::chrono::duration<double> outer = std::chrono::steady_clock::now() - outer_start;
  const double elapsed_seconds = (after - before) / kSecond;
  EXPECT_GE(elapsed_seconds, 0.2 - 1e-6);
  EXPECT_LE(elapsed_seconds, outer.count() + 1e-6);
}

}  // namespace
}  // namespace zelvo
