// The status line the pass shows after every block.
#pragma once

#include <cstdint>
#include <string>

namespace zelvo {

// "   51 Saniye Kaldi   ", " 2 Dakika Kaldi   ", " 2 Saat Kaldi   ", or the
// empty text beyond 60 hours. block_duration is a fraction of a day.
std::string Kalan_Sure(std::int32_t blocks_done, std::int32_t block_total, double block_duration);

// The text for a seconds value, as chosen above.
std::string remaining_time_text(double seconds);

}  // namespace zelvo
