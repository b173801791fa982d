// "Is this the right password?" without a header in the format: what a
// file decodes to is read in memory, from its start and its end, and
// judged by the checks of cli/password_check at every key position. On
// Linux the system's magic database names the kind, as `file` does.
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/password_check/verdict.h"
#include "engine/system/file_system.h"

namespace zelvo::cli {

class DecodedKind {
 public:
  // Loads the system's magic database once where there is one; throws
  // std::runtime_error when it cannot.
  DecodedKind();
  DecodedKind(const DecodedKind&) = delete;
  DecodedKind& operator=(const DecodedKind&) = delete;
  ~DecodedKind();

  // The verdict on what `fd` decodes to with `key`: a regular file (`fs`
  // and its `size` given) is read at its start and its end, a stream from
  // its start; at most a few MiB either way, wiped afterwards. Throws
  // IoError (about `name`) on a failed read. A stop asked for through
  // `interrupted` ends a wait for input with PassInterrupted.
  password_check::Verdict test(FileHandle fd, std::string_view key, const std::string& name,
                               FileSystem* fs, std::optional<std::int64_t> size,
                               const std::atomic<bool>* interrupted = nullptr) const;

  // The kind of the bytes at the start of `fd` as they are ("PDF document,
  // version 1.7", or "data" when none is known).
  std::string of(FileHandle fd, const std::string& name) const;

 private:
  // The magic database's name for these bytes; empty where there is none
  // or it knows no kind.
  std::string named(std::span<const std::byte> start) const;

  void* cookie_;
};

// libmagic's word for bytes of no known kind.
inline constexpr std::string_view kUnknownKind = "data";

}  // namespace zelvo::cli
