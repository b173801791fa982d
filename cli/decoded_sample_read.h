// What -t judges: the start of a file (and its end, for a file longer than
// that) decoded in memory, bounded whatever the file's size.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cli/password_check/decoded_sample.h"
#include "engine/secrets.h"
#include "engine/system/file_system.h"

namespace zelvo::cli {

// Enough for a kind's structure and every key position's profile.
inline constexpr std::size_t kHeadRead = std::size_t{4} << 20;
// Where zip keeps its directory and PDF its cross-reference table.
inline constexpr std::size_t kTailRead = std::size_t{1} << 20;

class DecodedSampleRead {
 public:
  // A regular file through `fs`, of `size` bytes; or, with no `fs`, a
  // stream read as its data comes. An empty key leaves the bytes as they
  // are. Throws IoError about `name`.
  DecodedSampleRead(FileHandle fd, std::string_view key, const std::string& name, FileSystem* fs,
                    std::optional<std::int64_t> size, const std::atomic<bool>* interrupted,
                    std::size_t head_limit = kHeadRead, std::size_t tail_limit = kTailRead);
  const password_check::DecodedSample& sample() const { return sample_; }

 private:
  std::unique_ptr<WipedBuffer> head_, tail_;
  password_check::DecodedSample sample_;
};

}  // namespace zelvo::cli
