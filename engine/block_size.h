// The pass reads, encodes and writes its file a block of this size at a
// time; the progress counts such blocks.
#pragma once

#include <cstddef>

namespace zelvo {

inline constexpr std::size_t kBlockSize = 131072;

}  // namespace zelvo
